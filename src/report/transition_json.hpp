// The transition document, its paths and its cohorts as CSV;
// docs/results-json.md describes them.
#pragma once

#include "model/convergence.hpp"
#include "model/grids.hpp"
#include "model/iteration_result.hpp"
#include "model/parameters.hpp"
#include "model/run_inputs.hpp"
#include "model/solve_method.hpp"
#include "model/transition_result.hpp"
#include "toolbox/digest.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace olgui {

// A steady state at one end of the path.
struct PathEnd {
    const std::string& folder;
    const Parameters& par;
    const IterationResult& it;         // the iteration the path starts or ends at
    const ConvergenceRecord& record;   // of its solve
    const std::string& start_document; // its first guesses came from; empty: none
    Update update;                     // how its guesses moved
    const RunInputs& inputs;           // as its solve read them, with their fingerprint
    const Grids& grid;
};

struct TransitionView {
    PathEnd base, reform;
    const TransitionResult& result;
    const std::string& update;                    // of the path: "damped", "anderson" or "newton"
    const std::vector<std::string>& command_line; // the arguments after the program's name
    // What keeps the transition from being an equilibrium path, once its
    // path iterations have ended (none: it is one); unset while they go on.
    std::optional<std::vector<std::string>> findings = {};
    // The files of the set the document closes: what a reader checks the
    // files beside it against.
    std::vector<FileDigest> files = {};
    // Further top-level keys, in order, after the cohorts: what options of
    // the transition add to its document.
    std::vector<std::pair<std::string, nlohmann::ordered_json>> sections = {};
};

// Version 1 lacked the command line, each end's inputs and fingerprint, the
// verdict, the arrival, the parts of the budgets and gains, the shares
// losing, the precision and `complete`, and its shares gaining counted any
// cell with a higher value.
inline constexpr int transition_format_version = 2;

nlohmann::ordered_json transition_json(const TransitionView& v, double seconds);

// The section `compensation` of the document of a compensated path
// (docs/results-json.md).
nlohmann::ordered_json compensation_json(const TransitionResult& compensated);

// The document as text. Every number reads back to the same double; a
// value that is not finite is written as null.
std::string transition_text(const TransitionView& v, double seconds);

// The paths, a header line and a line a period; of a compensated path
// with the authority's debt at the start of every period.
std::string paths_csv(const TransitionResult& r);

// The cohorts, a header line and a line a cohort: those alive at the
// reform by age, then those born during the path by period of birth.
std::string cohorts_csv(const TransitionResult& r);

// The compensation of `compensated` cohort by cohort beside the
// transition's gains: a header line, then the ages alive at the reform,
// the cohorts born during the path and those born after it.
std::string compensation_csv(const TransitionResult& transition,
                             const TransitionResult& compensated);
// The ages at the reform and the periods of birth of the LaTeX table: a
// cohort every ten years of age, and the newborns of the first period, of
// the periods 10, 25, 50 and 100 the path reaches, and of its last.
inline constexpr int32_t latex_alive_ages[] = {60, 50, 40, 30, 20, 10, 1};
std::vector<int32_t> latex_born_periods(int32_t periods);

// The gains and the shares better and worse off of those cohorts, and the
// shares of all alive at the reform, as a booktabs tabular a paper
// \input{}s; `comments` go above it.
std::string cohorts_latex(const TransitionResult& r, const std::vector<std::string>& comments);

} // namespace olgui
