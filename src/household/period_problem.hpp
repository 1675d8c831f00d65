// What every cell of one period's households reads: the parameters, the
// grids, the prices and policy of the period, how the solve is carried
// out, the later periods' solutions, and the solution being solved
// as it stood, whose hours start the root searches.
#pragma once

#include "household/later.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"

namespace olgui {

struct PeriodProblem {
    const Parameters& par;
    const Grids& grid;
    const PeriodPrices& price;
    const Settings& settings;
    const Later& later;
    const HouseholdSolution& own;
};

} // namespace olgui
