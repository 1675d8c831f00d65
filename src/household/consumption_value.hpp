// The consumption part of the value function: the expected discounted
// utility of consumption alone, along the policies of the last solve, with
// the same continuation weights as the value. The welfare of newborns
// splits into it and the rest, the part of leisure.
#pragma once

#include "driver/model_state.hpp"

namespace olgui {

// Fills m.vcons(ie) with the consumption part of the value of the newborn
// cell (1, 1, ie, 1), or NaN where it is undefined: where that cell, or a
// cell it reaches with positive weight, has no feasible choice or a
// penalised one. Reads the value and the policies of every age.
void consumption_values(ModelState& m);

} // namespace olgui
