#include "toolbox/bracket_minimum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>

namespace olgui {
namespace {

// Toy problems with known minima: smooth, flat to fourth order, with a
// kink, at an end of the interval, and undefined on part of it.
struct MinimumCase {
    std::string name;
    std::function<double(double)> f;
    double a, b;
    double at;        // the minimum
    double tolerance; // how close the search must get
};

class BrentMinimumCase : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(BrentMinimumCase, FindsTheMinimum) {
    const MinimumCase& c = GetParam();
    int32_t calls = 0;
    const MinimumSummary s = brent_minimum(
        [&](double x) {
            ++calls;
            EXPECT_GE(x, c.a);
            EXPECT_LE(x, c.b);
            return c.f(x);
        },
        c.a, c.b, {1e-10, 1e-12, 200});
    EXPECT_EQ(s.termination, MinimumTermination::converged);
    EXPECT_NEAR(s.x, c.at, c.tolerance);
    EXPECT_EQ(s.f, c.f(s.x));
    EXPECT_EQ(s.evaluations, calls);
}

INSTANTIATE_TEST_SUITE_P(
    Toys, BrentMinimumCase,
    ::testing::Values(
        MinimumCase{"parabola", [](double x) { return (x - 2) * (x - 2) + 1; }, 0, 5, 2, 1e-7},
        MinimumCase{"cosine", [](double x) { return std::cos(x); }, 2, 4, std::numbers::pi, 1e-7},
        // The utility of consumption plus a linear continuation, as a
        // saving choice on one interval of the asset grid scores it.
        MinimumCase{"saving", [](double k) { return -(std::log(3 - k) + 0.5 * k); }, 0, 2, 1, 1e-7},
        MinimumCase{"quartic", [](double x) { return std::pow(x - 0.3, 4); }, -1, 1, 0.3, 1e-3},
        MinimumCase{"kink", [](double x) { return std::abs(x - 1.25); }, 0, 3, 1.25, 1e-9},
        MinimumCase{"rising", [](double x) { return x; }, 1, 2, 1, 1e-9},
        MinimumCase{"falling", [](double x) { return -std::exp(x); }, 0, 1, 1, 1e-9},
        MinimumCase{"undefined above",
                    [](double x) { return x > 0.8 ? NAN : (x - 0.5) * (x - 0.5); }, 0, 1, 0.5,
                    1e-7}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(BrentMinimum, SuperlinearOnASmoothFunction) {
    // Golden sections alone need about 40 evaluations for this tolerance.
    const MinimumSummary s = brent_minimum([](double x) { return std::exp(x) - 2 * x; }, 0, 2);
    EXPECT_NEAR(s.x, std::log(2.0), 1e-7);
    EXPECT_LE(s.evaluations, 15) << s.evaluations;
}

TEST(BrentMinimum, StopsAtTheEvaluationLimitOnTheBestPoint) {
    int32_t calls = 0;
    auto f = [&](double x) {
        ++calls;
        return (x - 0.7) * (x - 0.7);
    };
    const MinimumSummary s = brent_minimum(f, 0, 1, {1e-12, 1e-14, 3});
    EXPECT_EQ(s.termination, MinimumTermination::limit);
    EXPECT_EQ(s.evaluations, 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(s.f, f(s.x));
}

TEST(BrentMinimum, RefusesWhatItCannotSearch) {
    auto f = [](double x) { return x * x; };
    EXPECT_THROW(brent_minimum(f, 1, 1), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 2, 1), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 0, INFINITY), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 0, 1, {0, 0, 10}), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 0, 1, {-1, 0, 10}), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 0, 1, {1e-8, NAN, 10}), std::invalid_argument);
    EXPECT_THROW(brent_minimum(f, 0, 1, {1e-8, 0, 0}), std::invalid_argument);
}

} // namespace
} // namespace olgui
