// The accounts of the redistribution authority of a compensated path:
// what it pays in each period, the debt it owes, what a unit paid in a
// period is worth in period 1, and the present value of all it pays.
// docs/model.md ("Efficiency apart from redistribution") states them;
// every vector of periods holds period t at t - 1.
#pragma once

#include "model/sizes.hpp"

#include <array>
#include <vector>

namespace olgui {

// The masses of the ages (the same in every period), and of all ages.
struct AgeMasses {
    std::array<double, nages + 1> age{}; // m_a at [a]
    double all = 0;                      // M
};

// q_t = q_{t-1} / (1 + r_t), q_1 = 1, from the interest rates r_t.
std::vector<double> discount_factors(const std::vector<double>& rates);

// S_t of t = 1..T: `alive_paid` in period 1 to the households alive at the
// reform, and to every age a born during the path its cohort's transfer,
// m_a b_{t - a + 1}.
std::vector<double> payments(double alive_paid, const std::vector<double>& born,
                             const AgeMasses& masses);

// D_t of t = 1..T + 1: D_1 = 0, D_{t+1} = (1 + r_t) D_t + S_t.
std::vector<double> debt_path(const std::vector<double>& rates, const std::vector<double>& paid);

// What one unit more of b_t is worth in period 1 to the authority's
// present value: Q_t = sum over the ages a of the cohort up to T of
// m_a q_{t + a - 1}.
std::vector<double> cohort_weights(const std::vector<double>& q, const AgeMasses& masses);

// The same for b_infinity, paid by everyone every period after T at the
// long run's interest rate r (which must be positive): q_T M / r.
double long_run_weight(const std::vector<double>& q, const AgeMasses& masses, double r);

// The present value in period 1 of everything the authority pays.
double present_value(double alive_paid, const std::vector<double>& born, double long_run,
                     const std::vector<double>& weights, double long_run_weight);

// The present value at its birth in period t of what a member of the
// cohort receives over its life: b_t in the periods up to T, then
// b_infinity at the long run's rate r. t = T + 1 is a cohort of the long
// run.
double member_present_value(int32_t t, const std::vector<double>& born, double long_run,
                            const std::vector<double>& q, double r);

} // namespace olgui
