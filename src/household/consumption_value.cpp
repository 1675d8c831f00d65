#include "household/consumption_value.hpp"

#include "household/policy_values.hpp"

#include <array>

namespace olgui {

namespace {

// The newborn cells' values of a walk.
void newborn_values(const ModelState& m, const PeriodScore& score,
                    std::array<double, ModelState::ne + 1>& out) {
    walk_policies(m, score, [&](int32_t it, const Array<double, 3>& layer) {
        if (it != 1) return;
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie) out[ie] = layer(1, 1, ie);
    });
}

} // namespace

void consumption_values(ModelState& m) {
    newborn_values(m, consumption_part(m), m.vcons);
}

void discounted_masses(ModelState& m) {
    newborn_values(m, one_per_period(), m.vmass);
}

} // namespace olgui
