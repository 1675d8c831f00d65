#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

namespace olgui {

// What a retiree with assets k consumes when it keeps kn for the next age
// (0 at the last age, where everything is consumed).
inline double retiree_consumption(const ModelState& m, double k, double kn) {
    return (1 + m.r) * k + m.pen + m.gtr - kn;
}

// Backward induction over the retirement ages 60 down to 41: v, copt and
// kopt for every cell of those ages, with a progress block after each age
// below 60.
void solve_retirees(ModelState& m, Console& console);

} // namespace olgui
