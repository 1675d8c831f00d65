// The parts of the model state that do not come from the parameter file:
// profile, state productivities and transitions, grids, starting values.
#pragma once

#include "driver/model_state.hpp"

#include <array>
#include <string>

namespace olgui {

// Normalises the raw profile to mean 1 into ef; `file` names it in the
// error raised when the raw values do not sum to a positive number.
void set_profile(ModelState& m, const std::array<float, 40>& raw, const std::string& file);

// prod and trans; the rows of trans are used as they are, unnormalised.
void set_states(ModelState& m);

// kbar, knew, nbar, nnew, lbar, lnew and wmin.
void set_initial_guesses(ModelState& m);

// The guesses of the first iteration from a start of one's own, after
// set_start_values: kbar, nbar, lbar, tau and wmin.
void set_start_guesses(ModelState& m, const Guesses& start);

// lmin, the bounds and steps, and kgrid, xgrid and ygrid.
void build_grids(ModelState& m);

// v, copt, kopt, lopt, tau, kq and q before the first iteration.
void set_start_values(ModelState& m);

} // namespace olgui
