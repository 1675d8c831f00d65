// The model solved again in this process, writing nothing: no report, no
// progress lines. For the checks that solve an economy more than once.
#pragma once

#include "driver/run.hpp"

#include <ostream>

namespace olgui {

// As run(), with the model's steps but no report; the notices about the
// inputs go to `notices`. m ends in the state of the iteration reported.
RunOutcome solve_quietly(ModelState& m, const RunOptions& options, std::ostream& notices);

} // namespace olgui
