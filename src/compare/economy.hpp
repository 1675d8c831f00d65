// One economy as a finished run left it: its results document, read for
// a comparison.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace olgui::compare {

// The layouts of the results document this reader understands.
inline constexpr int oldest_format_version = 1, newest_format_version = 2;

// How the run looked for its fixed point, as the document records it.
struct SolveMethod {
    std::string update;                  // "damped" or "anderson"
    std::optional<double> tolerance;     // none: an exact count of iterations
    int iterations = 0;                  // the count, or with a tolerance the most allowed
    std::map<std::string, double> start; // the guesses of the first iteration
};

struct Economy {
    std::string source; // the file it was read from
    std::map<std::string, double> parameters;
    std::map<std::string, double> results; // NaN where the document has null
    std::optional<bool> converged;         // when the run said
    double tolerance = 0;                  // of `converged`; 0 when not recorded
    std::optional<bool> complete;          // false: written before the run ended
    int iteration = 0, best_iteration = 0; // as the document records them
    bool report_differs = false;           // the report it names beside it is of another iteration
    // Every key of the parameter file with the value the run used, and the
    // raw efficiency profile: what the run read (empty when not recorded).
    std::map<std::string, double> inputs;
    std::vector<double> profile;
    std::optional<SolveMethod> method; // when the document records it
    // The households' saving choice (solve.assets); a document that does
    // not say is of the grid model, the only one before the choice.
    std::string assets = "grid";
};

// How the report that a results document names stands beside it.
enum class ReportPair {
    not_named, // the document names none (an older one, or no report was there)
    missing,   // no such file (moved away, or never kept)
    same,      // the very report of the document's iteration
    other,     // another iteration's or run's: a run stopped between the two
};

// The report named by `doc`, found from `folder`, the document's folder.
ReportPair report_pair(const nlohmann::json& doc, const std::filesystem::path& folder);

// The economy of a results document already parsed; `source` names it.
Economy economy_of(const nlohmann::json& doc, const std::string& source);

// PATH is a results document, or a folder holding results.json. Throws
// InputError naming the file and what is wrong with it: it cannot be read
// (and why), it is no results document, its format_version is one this
// reader does not know, or it holds no results.
Economy read_economy(const std::string& path);

} // namespace olgui::compare
