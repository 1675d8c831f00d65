#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

namespace olgui {

// Backward induction over the retirement ages 60 down to 41: v, copt and
// kopt for every cell of those ages, with a progress block after each age
// below 60.
void solve_retirees(ModelState& m, Console& console);

} // namespace olgui
