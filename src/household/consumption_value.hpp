// The consumption part of the value function: the expected discounted
// utility of consumption alone, along the policies of the last solve, with
// the same continuation weights as the value. The welfare of newborns
// splits into it and the rest, the part of leisure. Beside it the weight
// with which the value adds up a newborn's periods: the same walk scoring
// 1 a period (the rows of the transition matrix do not sum to exactly 1,
// so it is not the plain sum of the discount factors). The walks read the
// authority's `transfers` of the economy's every period, if any.
#pragma once

#include "model/aggregates.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/transfers.hpp"

#include <array>

namespace olgui {

// The consumption part of the value of each newborn cell (1, 1, ie, 1) of
// `s`, at [ie], or NaN where it is undefined: where that cell, or a cell
// it reaches with positive weight, has no feasible choice or a penalised
// one. Reads the value and the policies of every age.
std::array<double, ne + 1> consumption_values(const Parameters& p, const Grids& g,
                                              const PeriodPrices& prices,
                                              const HouseholdSolution& s, const Settings& settings,
                                              const PeriodTransfers* transfers = nullptr);

// The discounted mass of each newborn cell (1, 1, ie, 1) of `s`, at [ie]:
// its value were every period's utility 1. NaN where that cell, or a cell
// it reaches with positive weight, has no feasible choice.
std::array<double, ne + 1> discounted_masses(const Parameters& p, const Grids& g,
                                             const PeriodPrices& prices, const HouseholdSolution& s,
                                             const Settings& settings,
                                             const PeriodTransfers* transfers = nullptr);

// The discounted expected marginal utility of consumption of each newborn
// cell over its life, at [ie]: what one unit more in every period of it
// is worth to its value. NaN where the consumption part is.
std::array<double, ne + 1> marginal_utilities(const Parameters& p, const Grids& g,
                                              const PeriodPrices& prices,
                                              const HouseholdSolution& s, const Settings& settings,
                                              const PeriodTransfers* transfers = nullptr);

} // namespace olgui
