#pragma once

#include "driver/model_state.hpp"
#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

// Gini coefficient of masses f on the ascending values x, by the trapezoid
// rule under the Lorenz curve; the masses are taken to sum to 1. A
// distribution whose total value is 0 has coefficient 0.
double GINI(int32_t n, Vec<const double> f, Vec<const double> x);

// Fills the double copies and computes ginik, ginieff and giniy.
void inequality_measures(ModelState& m);

} // namespace olgui
