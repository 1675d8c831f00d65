#include "household/consumption_value.hpp"

#include "household/policy_values.hpp"

namespace olgui {

void consumption_values(ModelState& m) {
    walk_policies(m, PolicyUtility::consumption, [&](int32_t it, const Array<double, 3>& layer) {
        if (it != 1) return;
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie) m.vcons[ie] = layer(1, 1, ie);
    });
}

} // namespace olgui
