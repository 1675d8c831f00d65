// Statistics of the distribution, gathered cell by cell as it is swept.
#pragma once

#include "driver/model_state.hpp"

namespace olgui {

// Clears welfare, sdl and the accumulator arrays.
void reset_statistics(ModelState& m);

// Welfare of the newborns, from the five seeded cells.
void newborn_welfare(ModelState& m);

// The same for its parts, from m.vcons: welfare_consumption and
// welfare_leisure.
void newborn_welfare_parts(ModelState& m);

// Whether the cell (ia, il, ie, it) holds no mass and so leaves every sum,
// of the statistics and of the next age's distribution, exactly as it is.
bool adds_nothing(const ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it);

// Adds the cell (ia, il, ie, it) to the accumulators.
void cell_statistics(ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it);

} // namespace olgui
