// What a period's distribution follows, and what its statistics are
// measured with: the parameters, the grids, the prices and policy of the
// period, the households' solution of the period, the guess of average
// hours around which their dispersion is measured, and the debt of the
// redistribution authority (0 but along a compensated path), which the
// households hold among their assets at the start of the period.
#pragma once

#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"

namespace olgui {

struct PeriodPolicies {
    const Parameters& par;
    const Grids& grid;
    const PeriodPrices& price;
    const HouseholdSolution& sol;
    double lbar;
    const Settings& settings;
    double debt = 0;
};

} // namespace olgui
