#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

namespace olgui {

// Seeds the newborns and carries every cell's mass forward along the
// policies, age by age, gathering the statistics of each cell on the way.
void compute_distribution(ModelState& m, Console& console);

} // namespace olgui
