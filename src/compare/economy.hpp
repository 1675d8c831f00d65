// One economy as a finished run left it: its results document, read for
// a comparison.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>

namespace olgui::compare {

struct Economy {
    std::string source; // the file it was read from
    std::map<std::string, double> parameters;
    std::map<std::string, double> results; // NaN where the document has null
    std::optional<bool> converged;         // when the run said
};

// The economy of a results document already parsed; `source` names it.
Economy economy_of(const nlohmann::json& doc, const std::string& source);

// PATH is a results document, or a folder holding results.json. Throws
// InputError naming the file and what is wrong with it.
Economy read_economy(const std::string& path);

} // namespace olgui::compare
