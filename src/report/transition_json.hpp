// The transition document and its paths as CSV; docs/results-json.md
// describes both.
#pragma once

#include "model/convergence.hpp"
#include "model/iteration_result.hpp"
#include "model/parameters.hpp"
#include "model/solve_method.hpp"
#include "model/transition_result.hpp"
#include "toolbox/digest.hpp"

#include <nlohmann/json.hpp>

#include <string>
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
};

struct TransitionView {
    PathEnd base, reform;
    const TransitionResult& result;
    const std::string& update; // of the path: "damped", "anderson" or "newton"
    // The compensated path, once it has begun; none without --compensate.
    const TransitionResult* compensated = nullptr;
    // The files of the set the document closes: what a reader checks the
    // files beside it against.
    std::vector<FileDigest> files = {};
};

inline constexpr int transition_format_version = 1;

nlohmann::ordered_json transition_json(const TransitionView& v, double seconds);

// The document as text. Every number reads back to the same double; a
// value that is not finite is written as null.
std::string transition_text(const TransitionView& v, double seconds);

// The paths, a header line and a line a period; of a compensated path
// with the authority's debt at the start of every period.
std::string paths_csv(const TransitionResult& r);

// The compensation of `compensated` cohort by cohort beside the
// transition's gains: a header line, then the ages alive at the reform,
// the cohorts born during the path and those born after it.
std::string compensation_csv(const TransitionResult& transition,
                             const TransitionResult& compensated);

} // namespace olgui
