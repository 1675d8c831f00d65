// Values along the policies of the last solve, age by age from the last,
// with the continuation weights of the value function: the two-point split
// of next-age effective labour, the transition matrix and the discount
// factor. Scored with the whole period utility the walk reproduces the
// value function cell for cell; scored with the utility of consumption
// alone it gives the consumption part of the value, and scored with 1 a
// period the discounted mass the value weights a period's utility with.
#pragma once

#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/transfers.hpp"
#include "toolbox/array.hpp"

#include <cstdint>
#include <functional>

namespace olgui {

// How a walk scores the period of a cell: a recorded choice of
// consumption c and hours l, and a cell without one.
struct PeriodScore {
    std::function<double(double c, double l)> choice;
    double empty = 0;
    // Pass over continuation terms of weight 0, so that an undefined cell
    // that nobody reaches stays out (adding 0 changes nothing otherwise).
    bool skip_unweighted = false;
};

// The period utility, as the value scores a choice; the "nothing found"
// mark for a cell without one.
PeriodScore whole_utility(const Parameters& p);
// The utility of consumption alone; NaN for a choice the period utility
// penalises and for a cell without a choice, and so for every cell that
// reaches one with positive weight.
PeriodScore consumption_part(const Parameters& p);
// 1 for every period; NaN where a cell has no choice, as above.
PeriodScore one_per_period();
// The marginal utility of consumption, NaN where the consumption part is:
// walked, what one unit more in every period is worth to a household that
// keeps its choices (as it may, to first order).
PeriodScore marginal_utility_part(const Parameters& p);

// Calls visit(it, layer) for it = 60 down to 1, layer(ia, il, ie) holding
// the values of age it along the policies of `s`, solved at `prices` with
// the authority's `transfers`, if any, each period scored by `score`
// (which must outlive the walk).
void walk_policies(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                   const HouseholdSolution& s, const Settings& settings, const PeriodScore& score,
                   const std::function<void(int32_t it, const Array<double, 3>& layer)>& visit,
                   const PeriodTransfers* transfers = nullptr);

// The same walk for every age at once, (nk, nl, ne, nages).
Array<double, 4> stationary_values(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                                   const HouseholdSolution& s, const Settings& settings,
                                   const PeriodScore& score,
                                   const PeriodTransfers* transfers = nullptr);

// One period of a path: the values of every age along the policies of
// `s`, solved at `prices` with the authority's `transfers`, if any, from
// the values `next` of every age of the period after it, into `out`; both
// (nk, nl, ne, nages). The ages do not wait for one another: they are
// walked at once.
void walk_period(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                 const HouseholdSolution& s, const Settings& settings, const PeriodScore& score,
                 const Array<double, 4>& next, Array<double, 4>& out,
                 const PeriodTransfers* transfers = nullptr);

} // namespace olgui
