// Statistics of a period's distribution, gathered cell by cell as it is
// swept.
#pragma once

#include "equilibrium/period_policies.hpp"
#include "model/aggregates.hpp"
#include "model/distribution.hpp"
#include "model/statistics.hpp"

#include <array>
#include <cstdint>

namespace olgui {

// The effective labour a working cell of state ie at age it supplies with
// hours n, where it lands on xgrid at the next age. Formed in this order:
// the households' prod * ef * l can differ from it in the last bit.
inline double effective_labour(const Grids& g, int32_t ie, int32_t it, double n) {
    return double(g.ef(it)) * double(g.prod(ie)) * n;
}

// Welfare of the newborns, from the five cells of age 1 of `d`.
void newborn_welfare(const HouseholdSolution& sol, const Distribution& d, Statistics& stats);

// The same for its parts, from the consumption parts vcons of the newborn
// cells' values; and from their discounted masses vmass, the newborns'.
WelfareSplit newborn_welfare_parts(const std::array<double, ne + 1>& vcons,
                                   const std::array<double, ne + 1>& vmass,
                                   const HouseholdSolution& sol, const Distribution& d);

// Whether the cell (ia, il, ie, it) holds no mass and so leaves every sum,
// of the statistics and of the next age's distribution, exactly as it is.
bool adds_nothing(const PeriodPolicies& m, const Distribution& d, int32_t ia, int32_t il,
                  int32_t ie, int32_t it);

// Adds the cell (ia, il, ie, it) of `d` to the sums.
void cell_statistics(const PeriodPolicies& m, const Distribution& d, Statistics& stats, int32_t ia,
                     int32_t il, int32_t ie, int32_t it);

} // namespace olgui
