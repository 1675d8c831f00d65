#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

namespace olgui {

// The "Runtime: " line, refreshing m.runtime; left out while the clock
// reads less than the start time (after local midnight).
void print_runtime(ModelState& m, Console& console);

} // namespace olgui
