// What a run and a path say on standard error when they have not
// converged.
#pragma once

#include "model/transition_result.hpp"
#include "solve/steady_state.hpp"
#include "solve/transition.hpp"

#include <string>
#include <vector>

namespace olgui {

// The one line for standard error about a run that did not converge, or
// about a run to a tolerance that did not meet it; empty otherwise.
std::string verdict(const SteadyState& s, const RunOutcome& outcome);

// The line about path iterations that did not meet their tolerance
// ("tolerance 1e-06 not met by the path: ..."), saying that `holder`
// ("the files") hold its best iteration; empty when they met it, or go on.
std::string path_verdict(const TransitionRecord& r, const std::string& holder);

// The lines about what keeps a transition from being an equilibrium path
// from BASE to REFORM (an end that missed its tolerance, path iterations
// that missed theirs, a path that has not arrived at REFORM's steady
// state), in that order, then of a compensated path whose iterations have
// ended the same of it and its long run, the economies named `base` and
// `reform` and the path held by `holder` ("the files"); none when it is
// one. For a transition whose path iterations have ended.
std::vector<std::string> transition_findings(const TransitionRun& run, const std::string& base,
                                             const std::string& reform, const std::string& holder);

} // namespace olgui
