// Newton steps with difference Jacobians and Broyden updates in a box, on
// toy systems: smooth ones are solved in few evaluations, rough ones to
// their roughness and no further, a root outside the box names the bound
// that holds the search, and no point asked for lies outside the box.
#include "toolbox/broyden_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace olgui {
namespace {

using Vector = std::vector<double>;

struct Recorded {
    std::function<Vector(const Vector&)> g;
    std::function<bool(const Vector&)> may_end = [](const Vector&) { return true; };
    std::vector<Vector> xs = {};
    SystemValue operator()(const Vector& x) {
        xs.push_back(x);
        return {g(x), may_end(x)};
    }
};

BroydenOptions box(Vector lower, Vector upper, Vector steps, double tolerance, int32_t most) {
    return {std::move(lower), std::move(upper), std::move(steps), tolerance, most};
}

// A mildly nonlinear system with the root (0.3, 0.7).
Vector smooth(const Vector& x) {
    return {x[0] + 0.2 * x[1] * x[1] - 0.3 - 0.2 * 0.49,
            std::exp(x[1]) - std::exp(0.7) + 0.5 * x[0] - 0.15};
}

TEST(BroydenRoot, SolvesASmoothSystemInFewEvaluationsInsideTheBox) {
    Recorded f{smooth};
    const BroydenOptions s = box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-12, 40);
    const BroydenResult r = broyden_root(std::ref(f), {0.9, 0.1}, s);
    EXPECT_EQ(r.status, BroydenStatus::converged);
    EXPECT_LE(r.residual, 1e-12);
    EXPECT_NEAR(r.x[0], 0.3, 1e-10);
    EXPECT_NEAR(r.x[1], 0.7, 1e-10);
    EXPECT_EQ(r.evaluations, int(f.xs.size()));
    EXPECT_LE(r.evaluations, 15);
    EXPECT_GE(r.updates, 1);
    // The last Jacobian by differences is the system's at a point of the search.
    ASSERT_EQ(r.differenced.size(), 4u);
    EXPECT_NEAR(r.differenced[0], 1, 1e-6);
    EXPECT_NEAR(r.differenced[2], 0.5, 1e-6);
    for (const Vector& x : f.xs)
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_GE(x[j], 0);
            EXPECT_LE(x[j], 1);
        }
}

// A linear system seen through a staircase of width 1e-4: with difference
// steps well above the stairs the search gets to the stair of the root
// when the tolerance allows, and otherwise stops once steps shorter than
// its differences no longer help, near the root, long before the limit.
TEST(BroydenRoot, OnARoughSystemGetsToItsRoughnessAndStops) {
    const double stair = 1e-4;
    auto rough = [stair](const Vector& x) {
        const double a = std::floor(x[0] / stair) * stair, b = std::floor(x[1] / stair) * stair;
        return Vector{2 * a + b - 1.23456, a - 3 * b + 0.5};
    };
    {
        Recorded f{rough};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.1, 0.9}, box({0, 0}, {1, 1}, {1e-2, 1e-2}, 1e-3, 60));
        EXPECT_EQ(r.status, BroydenStatus::converged);
        EXPECT_LE(r.residual, 1e-3);
        EXPECT_LE(r.evaluations, 12);
    }
    {
        Recorded f{rough};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.1, 0.9}, box({0, 0}, {1, 1}, {1e-2, 1e-2}, 1e-9, 60));
        EXPECT_EQ(r.status, BroydenStatus::stalled);
        EXPECT_LT(r.evaluations, 30);
        EXPECT_LE(r.residual, 5 * stair);
    }
}

// A point within the tolerance whose values may end the search ends it,
// though the rough values of the point before were smaller.
TEST(BroydenRoot, EndsAtAPointWithinTheToleranceThoughARougherOneWasSmaller) {
    // Right of 0.5 the values are rough and small, and lead to 0.45, where
    // the exact values are within the tolerance but larger.
    for (const double tol : {1e-2, 1e-3}) {
        SCOPED_TRACE(tol);
        Recorded f{[tol](const Vector& x) {
                       const double f0 = x[0] < 0.5 ? x[0] - 0.45 + tol / 2 : 1e-3 * (x[0] - 0.45);
                       return Vector{f0, x[1] - 0.25};
                   },
                   [](const Vector& x) { return x[0] < 0.5; }};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.9, 0.25}, box({0, 0}, {1, 1}, {1e-3, 1e-3}, tol, 60));
        EXPECT_EQ(r.status, BroydenStatus::converged);
        EXPECT_LT(r.x[0], 0.5);
        EXPECT_LE(r.residual, tol);
        EXPECT_EQ(r.evaluations, 4);
    }
}

TEST(BroydenRoot, ARootOutsideTheBoxNamesTheBoundThatHolds) {
    // The root (1.5, 0.25) lies beyond the upper bound 1 of x1.
    Recorded f{[](const Vector& x) { return Vector{x[0] - 1.5, x[1] - 0.25 + 0.1 * x[0]}; }};
    const BroydenResult r =
        broyden_root(std::ref(f), {0.5, 0.5}, box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-10, 50));
    EXPECT_EQ(r.status, BroydenStatus::bound);
    EXPECT_EQ(r.pinned, (std::vector<int>{1, 0}));
    EXPECT_EQ(r.x[0], 1);
    EXPECT_NEAR(r.x[1], 0.15, 1e-9); // the rest solved as far as the bound lets it
    for (const Vector& x : f.xs) EXPECT_LE(x[0], 1);
}

TEST(BroydenRoot, EndsWhereItCannotGoOn) {
    {
        Recorded f{smooth};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.9, 0.1}, box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-12, 4));
        EXPECT_EQ(r.status, BroydenStatus::limit);
        EXPECT_LE(r.evaluations, 4);
    }
    {
        // Values that may not end the search never end it.
        Recorded f{smooth, [](const Vector&) { return false; }};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.9, 0.1}, box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-3, 30));
        EXPECT_NE(r.status, BroydenStatus::converged);
    }
    {
        // The second unknown moves nothing.
        Recorded f{[](const Vector& x) { return Vector{x[0] - 0.5, 2 * x[0] - 0.2}; }};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.9, 0.1}, box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-12, 30));
        EXPECT_EQ(r.status, BroydenStatus::singular);
    }
    {
        Recorded f{[](const Vector& x) { return Vector{std::log(x[0] - 0.5), x[1]}; }};
        const BroydenResult r =
            broyden_root(std::ref(f), {0.2, 0.1}, box({0, 0}, {1, 1}, {1e-6, 1e-6}, 1e-12, 30));
        EXPECT_EQ(r.status, BroydenStatus::not_finite);
    }
}

TEST(BroydenRoot, RefusesABoxOrStepsThatHoldNoSearch) {
    Recorded f{smooth};
    const Vector x0 = {0.5, 0.5};
    EXPECT_THROW(broyden_root(std::ref(f), {}, box({}, {}, {}, 0, 10)), std::invalid_argument);
    EXPECT_THROW(broyden_root(std::ref(f), x0, box({0}, {1, 1}, {1, 1}, 0, 10)),
                 std::invalid_argument);
    EXPECT_THROW(broyden_root(std::ref(f), x0, box({0, 2}, {1, 1}, {1, 1}, 0, 10)),
                 std::invalid_argument);
    EXPECT_THROW(broyden_root(std::ref(f), x0, box({0, 0}, {1, 1}, {1, 0}, 0, 10)),
                 std::invalid_argument);
    EXPECT_THROW(broyden_root(std::ref(f), x0, box({0, 0}, {1, 1}, {1, 1}, -1, 10)),
                 std::invalid_argument);
    EXPECT_THROW(broyden_root(std::ref(f), x0, box({0, 0}, {1, 1}, {1, 1}, 0, 0)),
                 std::invalid_argument);
    EXPECT_TRUE(f.xs.empty());
}

} // namespace
} // namespace olgui
