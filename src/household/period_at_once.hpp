// The households of a period whose later periods are other solutions (a
// period of a path): every age reads only the next period's values and
// the later periods' choices, so all ages are solved at once, column by
// column, by a team of threads.
#pragma once

#include "household/period_problem.hpp"
#include "model/household_solution.hpp"
#include "model/settings.hpp"
#include "model/sizes.hpp"

namespace olgui {

// Solves the ages 1 to `oldest` of `out`, which holds an earlier solve (its
// hours start the root searches, its search costs order the columns); the
// older ages keep what they hold. Each column is solved by one thread,
// cell after cell, so the results do not depend on the number of threads.
void solve_period_at_once(const PeriodProblem& m, HouseholdSolution& out, WorkCounters& counters,
                          int32_t oldest = nages);

} // namespace olgui
