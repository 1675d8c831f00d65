// What every cell of one period's households reads: the parameters, the
// grids, the prices and policy of the period, how the solve is carried
// out, the later periods' solutions, the solution being solved as it
// stood, whose hours start the root searches, and the authority's
// transfers of the period, if any.
#pragma once

#include "household/later.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/transfers.hpp"

#include <cstdint>

namespace olgui {

struct PeriodProblem {
    const Parameters& par;
    const Grids& grid;
    const PeriodPrices& price;
    const Settings& settings;
    const Later& later;
    const HouseholdSolution& own;
    const PeriodTransfers* transfers = nullptr; // none: every transfer is 0
};

// The authority's transfer to cell (ia, il, ie, it) in this period: 0 but
// along a compensated path.
inline double transfer_to(const PeriodProblem& m, int32_t ia, int32_t il, int32_t ie, int32_t it) {
    return m.transfers != nullptr ? m.transfers->at(ia, il, ie, it) : 0;
}

} // namespace olgui
