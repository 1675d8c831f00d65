// The model solved again in this process, writing nothing: no report, no
// progress lines. For the checks that solve an economy more than once.
#pragma once

#include "solve/steady_state.hpp"

#include <ostream>

namespace olgui {

// As run(), but with no report and no progress lines; the notices about
// the inputs go to `notices`. s ends on the iteration reported.
RunOutcome solve_quietly(SteadyState& s, RunOptions options, std::ostream& notices);

} // namespace olgui
