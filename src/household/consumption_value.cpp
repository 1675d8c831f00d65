#include "household/consumption_value.hpp"

#include "household/foc.hpp"
#include "household/policy_values.hpp"
#include "household/preferences.hpp"

#include <cmath>
#include <limits>

namespace olgui {

double consumption_utility(const ModelState& m, double c) {
    if (m.s == 1) return std::log(c);
    return std::pow(c, 1 - m.s) / (1 - m.s);
}

void consumption_values(ModelState& m) {
    walk_policies(m, PolicyUtility::consumption, [&](int32_t it, const Array<double, 3>& layer) {
        if (it != 1) return;
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie) m.vcons[ie] = layer(1, 1, ie);
    });
}

} // namespace olgui
