/*
 * Values a newborn's life under three different per-period scores with one shared walk along the
 * policies already solved. Each public function picks a score and hands it to newborn_values,
 * which runs the walk and keeps the age-1 results. Nothing is solved here, so `s` must be complete
 * before a call.
 */
#include "household/consumption_value.hpp"

#include "household/policy_values.hpp"

namespace olgui {

namespace {

// The newborn cells' values of a walk scored by `score`.
std::array<double, ne + 1> newborn_values(const Parameters& p, const Grids& g,
                                          const PeriodPrices& prices, const HouseholdSolution& s,
                                          const Settings& settings, const PeriodScore& score,
                                          const PeriodTransfers* transfers) {
    // States count from 1, so element 0 is never written and stays 0; it is no cell's value.
    std::array<double, ne + 1> out{};
    walk_policies(
        p, g, prices, s, settings, score,
        [&](int32_t it, const Array<double, 3>& layer) {
            // Layers of other ages are passed over: a newborn's whole-life value stands in the
            // age-1 layer.
            if (it != 1) return;
            // Newborns sit at the first asset and effective-labour points, so the state alone
            // varies; a NaN is copied unchanged.
            for (int32_t ie = 1; ie <= ne; ++ie) out[ie] = layer(1, 1, ie);
        },
        transfers);
    return out;
}

} // namespace

std::array<double, ne + 1> consumption_values(const Parameters& p, const Grids& g,
                                              const PeriodPrices& prices,
                                              const HouseholdSolution& s, const Settings& settings,
                                              const PeriodTransfers* transfers) {
    return newborn_values(p, g, prices, s, settings, consumption_part(p), transfers);
}

std::array<double, ne + 1> discounted_masses(const Parameters& p, const Grids& g,
                                             const PeriodPrices& prices, const HouseholdSolution& s,
                                             const Settings& settings,
                                             const PeriodTransfers* transfers) {
    return newborn_values(p, g, prices, s, settings, one_per_period(), transfers);
}

std::array<double, ne + 1> marginal_utilities(const Parameters& p, const Grids& g,
                                              const PeriodPrices& prices,
                                              const HouseholdSolution& s, const Settings& settings,
                                              const PeriodTransfers* transfers) {
    // Differs from consumption_values in the score alone, so both weight a cell's periods alike.
    return newborn_values(p, g, prices, s, settings, marginal_utility_part(p), transfers);
}

} // namespace olgui
