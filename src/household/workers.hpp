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

} // namespace olgui
