// The consumption part of the value function: the expected discounted
// utility of consumption alone, along the policies of the last solve, with
// the same continuation weights as the value. The welfare of newborns
// splits into it and the rest, the part of leisure. Beside it the weight
// with which the value adds up a newborn's periods: the same walk scoring
// 1 a period (the rows of the transition matrix do not sum to exactly 1,
// so it is not the plain sum of the discount factors).
#pragma once

#include "driver/model_state.hpp"

namespace olgui {

// Fills m.vcons(ie) with the consumption part of the value of the newborn
// cell (1, 1, ie, 1), or NaN where it is undefined: where that cell, or a
// cell it reaches with positive weight, has no feasible choice or a
// penalised one. Reads the value and the policies of every age.
void consumption_values(ModelState& m);

// Fills m.vmass(ie) with the discounted mass of the newborn cell
// (1, 1, ie, 1): its value were every period's utility 1. NaN where the
// consumption part is NaN for a cell without a feasible choice.
void discounted_masses(ModelState& m);

} // namespace olgui
