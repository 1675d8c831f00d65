// One outer iteration of the steady state.
#pragma once

#include "model/console.hpp"
#include "solve/steady_state.hpp"
#include "solve/update.hpp"

namespace olgui {

// One outer iteration, from prices to the next guesses, with its results
// in s.result and its gap in s.record.
void iterate(SteadyState& s, Console& console, GuessUpdate& update);

} // namespace olgui
