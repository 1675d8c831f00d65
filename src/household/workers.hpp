#pragma once

#include "household/period_problem.hpp"
#include "model/console.hpp"
#include "model/household_solution.hpp"
#include "model/settings.hpp"

namespace olgui {

// Backward induction over the working ages 40 down to 1: v, copt, kopt and
// lopt for every cell, with the hours of employed households from their
// optimality condition, telling `progress`, if any, after each age. The
// work of the root searches is added to `counters`.
void solve_workers(const PeriodProblem& m, HouseholdSolution& out, Progress* progress,
                   WorkCounters& counters);

// Where one column stands for every il of an employed state (an employed
// household's problem does not depend on the benefit base behind it),
// copies the columns il = 1 of age it to the others.
void spread_employed_columns(const Settings& settings, HouseholdSolution& out, int32_t it);

} // namespace olgui
