// Whether a scenario's folder holds the finished run of its inputs: the
// one check that both the choice of what to run and the summary use.
#pragma once

#include "compare/transition_document.hpp"
#include "sweep/scenario_dir.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace olgui::sweep {

enum class Outcome {
    finished, // complete results of these inputs, no writer alive
    not_run,  // nothing of these inputs yet (never run, or run for others)
    running,  // a writer is still alive
    failed,   // the run ended but left no usable results
};

struct Completion {
    Outcome outcome = Outcome::not_run;
    // The summary's status column: the run's exit status (0, or 3 for a
    // tolerance not met), or a word for why
    // there is none ("running", "incomplete", "refused", ...).
    std::string status;
    std::string message;
    nlohmann::json results;                // the results document, when finished
    compare::TransitionOutcome transition; // of a finished transition
};

// Finished means: the folder is one the sweep made; its status says the run
// of these inputs ended with 0, or with 3 for a run to a tolerance that
// missed it (finished too: its report is that of its best iteration, and
// running it again gives the same); its results.json is that of the end
// of the run and records these inputs (the fingerprint the run computed
// from the files it read); and no process writes there any more.
// A transition is finished when its status says so for these inputs, no
// process writes there, and its document is the one its run left at its
// end (the digest the status records) and says the path iterations ended.
// A scenario whose transition is refused is `failed`, status "refused".
Completion check_scenario(const Scenario& s);

inline bool is_finished(const Scenario& s) {
    return check_scenario(s).outcome == Outcome::finished;
}

} // namespace olgui::sweep
