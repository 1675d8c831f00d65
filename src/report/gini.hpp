#pragma once

#include "model/aggregates.hpp"
#include "model/grids.hpp"
#include "model/statistics.hpp"
#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

// Gini coefficient of masses f on the ascending values x, by the trapezoid
// rule under the Lorenz curve; the masses are taken to sum to 1. A
// distribution whose total value is 0 has coefficient 0.
double GINI(int32_t n, Vec<const double> f, Vec<const double> x);

// ginik, ginieff and giniy of the masses on the asset, effective-labour
// and income grids, once the aggregation has made shares of them.
Inequality inequality_measures(const Grids& g, const Statistics& st);

} // namespace olgui
