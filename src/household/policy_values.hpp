// Values along the policies of the last solve, age by age from the last,
// with the continuation weights of the value function: the two-point split
// of next-age effective labour, the transition matrix and the discount
// factor. Scored with the whole period utility the walk reproduces the
// value function cell for cell; scored with the utility of consumption
// alone it gives the consumption part of the value.
#pragma once

#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "toolbox/array.hpp"

#include <cstdint>
#include <functional>

namespace olgui {

enum class PolicyUtility {
    whole,       // the period utility, as the value scores a choice
    consumption, // consumption alone; NaN where undefined (see below)
};

// Calls visit(it, layer) for it = 60 down to 1, layer(ia, il, ie) holding
// the values of age it along the policies of `s`, solved at `prices`. With
// `consumption`, a cell without a recorded choice, or whose choice the
// period utility penalises, is NaN, and so is every cell that reaches one
// with positive weight.
void walk_policies(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                   const HouseholdSolution& s, const Settings& settings, PolicyUtility what,
                   const std::function<void(int32_t it, const Array<double, 3>& layer)>& visit);

} // namespace olgui
