/*
 * Plain sums over periods and ages, with no state held between calls. Interest rates become
 * discount factors, these and the age masses become one weight per cohort, and the weights reduce
 * a schedule of transfers to one present value. The same transfers summed by period give the
 * payments that roll the debt forward.
 */
#include "solve/authority_ledger.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace olgui {

namespace {

int32_t periods_of(const std::vector<double>& v) {
    return static_cast<int32_t>(v.size());
}

} // namespace

std::vector<double> discount_factors(const std::vector<double>& rates) {
    std::vector<double> q(rates.size());
    // The first rate is not used, since values are in goods of period 1: rates 0.05, 0.10 and 0.25
    // give 1, 0.909 and 0.727.
    for (std::size_t t = 0; t < rates.size(); ++t) q[t] = t == 0 ? 1 : q[t - 1] / (1 + rates[t]);
    return q;
}

std::vector<double> payments(double alive_paid, const std::vector<double>& born,
                             const AgeMasses& masses) {
    const int32_t periods = periods_of(born);
    std::vector<double> paid(born.size());
    for (int32_t t = 1; t <= periods; ++t) {
        double sum = t == 1 ? alive_paid : 0;
        // Age t is the oldest born during the path, so period 2 adds m_1 b_2 + m_2 b_1.
        for (int32_t a = 1; a <= std::min(t, nages); ++a)
            sum += masses.age[std::size_t(a)] * born[std::size_t(t - a)];
        paid[std::size_t(t - 1)] = sum;
    }
    return paid;
}

std::vector<double> debt_path(const std::vector<double>& rates, const std::vector<double>& paid) {
    if (rates.size() != paid.size())
        throw std::invalid_argument("debt_path: a rate and a payment for every period");
    std::vector<double> debt(rates.size() + 1);
    for (std::size_t t = 0; t < rates.size(); ++t) debt[t + 1] = (1 + rates[t]) * debt[t] + paid[t];
    return debt;
}

std::vector<double> cohort_weights(const std::vector<double>& q, const AgeMasses& masses) {
    const int32_t periods = periods_of(q);
    std::vector<double> w(q.size());
    for (int32_t t = 1; t <= periods; ++t) {
        double sum = 0;
        for (int32_t a = 1; a <= nages && t + a - 1 <= periods; ++a)
            sum += masses.age[std::size_t(a)] * q[std::size_t(t + a - 2)];
        w[std::size_t(t - 1)] = sum;
    }
    return w;
}

double long_run_weight(const std::vector<double>& q, const AgeMasses& masses, double r) {
    if (!(r > 0))
        throw std::invalid_argument(
            "long_run_weight: the long run's interest rate must be positive");
    // M paid in each period after T is worth M / r at T, and q_T brings that back to period 1. `q`
    // must not be empty.
    return q.back() * masses.all / r;
}

double present_value(double alive_paid, const std::vector<double>& born, double long_run,
                     const std::vector<double>& weights, double long_run_weight) {
    double sum = alive_paid;
    for (std::size_t t = 0; t < born.size(); ++t) sum += weights[t] * born[t];
    return sum + long_run_weight * long_run;
}

double member_present_value(int32_t t, const std::vector<double>& born, double long_run,
                            const std::vector<double>& q, double r) {
    const int32_t periods = periods_of(q);
    double sum = 0, factor = 1; // a unit of period s in goods of the period of birth
    for (int32_t a = 1; a <= nages; ++a) {
        const int32_t s = t + a - 1;
        // Past T the factor shrinks by 1 + r a period. A cohort born at T + 1 takes that branch
        // from its second age, so q is not read beyond its end.
        if (a > 1)
            factor =
                s <= periods ? q[std::size_t(s - 1)] / q[std::size_t(t - 1)] : factor / (1 + r);
        sum += factor * (s <= periods ? born[std::size_t(s - 1)] : long_run);
    }
    return sum;
}

} // namespace olgui
