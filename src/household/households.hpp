// The households' problem of one period: for given prices and policy of
// the period and given solutions of the periods after it, the retirees'
// and the workers' values and choices at every age. In the steady state
// the periods after it are the period itself, and each age is solved from
// the one above it in the same solution.
#pragma once

#include "household/later.hpp"
#include "model/console.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/transfers.hpp"

namespace olgui {

// Solves into `out`, which may be a period of `later` (the steady state:
// every later period is `out`). `out` holds an earlier solve or the start
// values; its hours start the root searches, and a cell where nothing is
// feasible keeps its earlier choice. Where `out` is not a period of
// `later` and holds an earlier solve, all ages are solved at
// once; otherwise age after age, and `progress`, if any, is told after
// each. The work is added to `counters`, if any. The households receive
// the authority's `transfers`, if any; transfers by cell only where all
// ages are solved at once (std::invalid_argument otherwise): the search of
// a cell starts from the cell before, and in the age after age solve
// that start is guessed before the cell before is done.
void solve_households(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                      const Later& later, HouseholdSolution& out, const Settings& settings,
                      Progress* progress = nullptr, WorkCounters* counters = nullptr,
                      const PeriodTransfers* transfers = nullptr);

// The ages 1 to `oldest` of a period whose periods ahead are other
// solutions, solved at once into `out`, which holds an earlier solve; the
// older ages keep what `out` holds. For a period whose prices reach only
// the younger ages: a household looks ahead only to the periods it lives in.
void solve_younger_households(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                              const Later& next, HouseholdSolution& out, const Settings& settings,
                              int32_t oldest, WorkCounters* counters = nullptr);

} // namespace olgui
