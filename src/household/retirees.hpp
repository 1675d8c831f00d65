#pragma once

#include "household/period_problem.hpp"
#include "model/console.hpp"
#include "model/household_solution.hpp"
#include "model/prices.hpp"

namespace olgui {

// What a retiree with assets k consumes when it keeps kn for the next age
// (0 at the last age, where everything is consumed).
inline double retiree_consumption(const PeriodPrices& pr, double k, double kn) {
    return (1 + pr.r) * k + pr.pen + pr.gtr - kn;
}

// Backward induction over the retirement ages 60 down to 41: v, copt and
// kopt for every cell of those ages, telling `progress`, if any, after
// each age below 60.
void solve_retirees(const PeriodProblem& m, HouseholdSolution& out, Progress* progress);

} // namespace olgui
