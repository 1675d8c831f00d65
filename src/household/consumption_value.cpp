#include "household/consumption_value.hpp"

#include "household/policy_values.hpp"

namespace olgui {

std::array<double, ne + 1> consumption_values(const Parameters& p, const Grids& g,
                                              const PeriodPrices& prices,
                                              const HouseholdSolution& s,
                                              const Settings& settings) {
    std::array<double, ne + 1> vcons{};
    walk_policies(p, g, prices, s, settings, PolicyUtility::consumption,
                  [&](int32_t it, const Array<double, 3>& layer) {
                      if (it != 1) return;
                      for (int32_t ie = 1; ie <= ne; ++ie) vcons[ie] = layer(1, 1, ie);
                  });
    return vcons;
}

} // namespace olgui
