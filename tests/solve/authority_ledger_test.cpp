// The authority's accounts against the identities they must satisfy: the
// present value of what it pays, summed period by period, is the debt it
// carries out of the path plus the long run's payments, both discounted;
// a member's transfers at a constant rate are an annuity.
#include "solve/authority_ledger.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace olgui {
namespace {

AgeMasses masses() {
    AgeMasses m;
    for (int32_t a = 1; a <= nages; ++a) {
        m.age[std::size_t(a)] = (1 + 0.001 * a) / 60;
        m.all += m.age[std::size_t(a)];
    }
    return m;
}

class Ledger : public ::testing::TestWithParam<int32_t> {};

// Rates that wander and transfers of both signs, on paths shorter and
// longer than a life.
TEST_P(Ledger, ThePresentValueIsTheDebtCarriedOutAndTheLongRunsPayments) {
    const int32_t periods = GetParam();
    std::vector<double> rates, born;
    for (int32_t t = 1; t <= periods; ++t) {
        rates.push_back(0.02 + 0.01 * std::sin(0.3 * t));
        born.push_back(0.004 * std::cos(0.2 * t) - 0.001);
    }
    const double alive = 0.07, long_run = -0.0013, r = 0.025;
    const AgeMasses m = masses();
    const std::vector<double> q = discount_factors(rates);
    const std::vector<double> paid = payments(alive, born, m);
    const std::vector<double> debt = debt_path(rates, paid);
    ASSERT_EQ(debt.size(), std::size_t(periods + 1));
    EXPECT_EQ(debt[0], 0.0);
    double summed = 0;
    for (int32_t t = 0; t < periods; ++t) summed += q[std::size_t(t)] * paid[std::size_t(t)];
    summed += q.back() * m.all * long_run / r;
    const double carried = q.back() * (debt.back() + m.all * long_run / r);
    const double weighted =
        present_value(alive, born, long_run, cohort_weights(q, m), long_run_weight(q, m, r));
    EXPECT_NEAR(weighted, summed, 1e-14);
    EXPECT_NEAR(weighted, carried, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Periods, Ledger, ::testing::Values(1, 5, 60, 130));

TEST(Ledger, AMembersTransfersAtOneRateAreAnAnnuity) {
    const double r = 0.03, b = 0.002;
    const std::vector<double> q = discount_factors(std::vector<double>(10, r));
    const std::vector<double> born(10, b);
    const double annuity = (1 - std::pow(1 + r, -60)) / (1 - 1 / (1 + r));
    // Born in the path, living on after it; born after it.
    EXPECT_NEAR(member_present_value(4, born, b, q, r), b * annuity, 1e-15);
    EXPECT_NEAR(member_present_value(11, born, b, q, r), b * annuity, 1e-15);
    // Nothing from the long run: the periods of the path alone.
    const double within = (1 - std::pow(1 + r, -7)) / (1 - 1 / (1 + r));
    EXPECT_NEAR(member_present_value(4, born, 0, q, r), b * within, 1e-15);
}

TEST(Ledger, ALongRunWithoutAPositiveInterestRateHasNoPresentValue) {
    const std::vector<double> q = {1, 0.98};
    EXPECT_THROW(long_run_weight(q, masses(), 0), std::invalid_argument);
    EXPECT_THROW(long_run_weight(q, masses(), -0.01), std::invalid_argument);
}

} // namespace
} // namespace olgui
