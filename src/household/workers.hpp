#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

namespace olgui {

// Backward induction over the working ages 40 down to 1: v, copt, kopt and
// lopt for every cell, with the hours of employed households from their
// optimality condition, and a progress block after each age.
void solve_workers(ModelState& m, Console& console);

} // namespace olgui
