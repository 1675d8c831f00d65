// What a run says on standard error when it has not converged.
#pragma once

#include "solve/steady_state.hpp"

#include <string>

namespace olgui {

// The one line for standard error about a run that did not converge, or
// about a run to a tolerance that did not meet it; empty otherwise.
std::string verdict(const SteadyState& s, const RunOutcome& outcome);

} // namespace olgui
