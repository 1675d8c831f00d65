#pragma once

#include "household/period_problem.hpp"
#include "model/console.hpp"
#include "model/household_solution.hpp"
#include "model/prices.hpp"

namespace olgui {

// What a retiree with assets k and the authority's transfer `transfer`
// consumes when it keeps kn for the next age (0 at the last age, where
// everything is consumed).
inline double retiree_consumption(const PeriodPrices& pr, double k, double transfer, double kn) {
    return (1 + pr.r) * k + pr.pen + pr.gtr + transfer - kn;
}

// Backward induction over the retirement ages 60 down to 41: v, copt and
// kopt for every cell of those ages, telling `progress`, if any, after
// each age below 60.
void solve_retirees(const PeriodProblem& m, HouseholdSolution& out, Progress* progress);

// The pieces of it, for a period whose ages are solved at once: the last
// age, where everything is consumed; one (il, ie) column of an age below,
// from the next period's values of the age above; the copies of column
// (1, 1) of an age into the others, where one column stands for all.
void solve_last_retirement_age(const PeriodProblem& m, HouseholdSolution& out);
void solve_retiree_column(const PeriodProblem& m, HouseholdSolution& out, int32_t il, int32_t ie,
                          int32_t it);
void copy_retiree_column(HouseholdSolution& out, int32_t it);

} // namespace olgui
