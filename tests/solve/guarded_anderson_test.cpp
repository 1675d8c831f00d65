// The guards around Anderson's step that both the steady state and the
// path rely on, on a one-guess map x -> a x + c: the damped value stays
// where the accelerated one would be undefined or not positive, a step
// after one that did not lower the gap starts afresh, and the scale
// changes the units of a guess, not where it goes.
#include "solve/update.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace olgui {
namespace {

struct LinearMap {
    double a, c;
    double operator()(double x) const { return a * x + c; }
};

// One call of the guarded step for the guess at `x`, whose next value is
// the damped one unless the step overrides it; returns the next value.
double guarded_step(GuardedAnderson& g, const LinearMap& f, double x, double scale, bool positive,
                    double gap) {
    const double implied = f(x);
    double next = 0.5 * x + 0.5 * implied;
    g.step({{&next, x, implied, scale, positive}}, gap);
    return next;
}

TEST(GuardedAnderson, FindsTheFixedPointOfALinearMapInTwoSteps) {
    const LinearMap f{0.5, 1}; // fixed point 2
    GuardedAnderson g;
    const double x1 = guarded_step(g, f, 0, 1, true, 1);
    EXPECT_EQ(x1, 0.5); // nothing to extrapolate from yet: the damped step
    const double x2 = guarded_step(g, f, x1, 1, true, 0.5);
    EXPECT_NEAR(x2, 2, 1e-9); // one secant of a linear map ends at its fixed point
}

TEST(GuardedAnderson, TheScaleChangesTheUnitsOfAGuessNotWhereItGoes) {
    const LinearMap f{0.5, 1}, thousand{0.5, 1000};
    GuardedAnderson g, h;
    double x = 0.3, y = 300;
    for (int k = 0; k < 3; ++k) {
        x = guarded_step(g, f, x, 1, true, 1.0 / (k + 1));
        y = guarded_step(h, thousand, y, 1000, true, 1.0 / (k + 1));
        EXPECT_NEAR(y / 1000, x, 1e-12 * std::abs(x)) << k;
    }
}

TEST(GuardedAnderson, AStepBelowZeroForAPositiveGuessKeepsTheDampedValue) {
    const LinearMap f{0.5, -1}; // fixed point -2: the secant leads below zero
    for (const bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        GuardedAnderson g;
        const double x1 = guarded_step(g, f, 3, 1, positive, 1);
        const double x2 = guarded_step(g, f, x1, 1, positive, 0.5);
        const double damped = 0.5 * x1 + 0.5 * f(x1);
        if (positive)
            EXPECT_EQ(x2, damped);
        else
            EXPECT_NEAR(x2, -2, 1e-9);
    }
}

TEST(GuardedAnderson, AfterAStepThatDidNotLowerTheGapItStartsAfresh) {
    const LinearMap f{0.5, 1};
    // Two runs alike up to an accelerated step; then the gap falls in
    // one and rises in the other.
    for (const double third_gap : {0.1, 0.9}) {
        SCOPED_TRACE(third_gap);
        GuardedAnderson g;
        const double x1 = guarded_step(g, f, 0, 1, true, 1);
        const double x2 = guarded_step(g, f, x1 + 0.5, 1, true, 0.5); // off the secant's point
        const double x3 = guarded_step(g, f, x2 + 0.25, 1, true, third_gap);
        // Started afresh, nothing to extrapolate from: the damped step;
        // otherwise a secant through points of the map, to its fixed point.
        const double damped = 0.5 * (x2 + 0.25) + 0.5 * f(x2 + 0.25);
        if (third_gap < 0.5)
            EXPECT_NEAR(x3, 2, 1e-9);
        else
            EXPECT_EQ(x3, damped);
    }
}

} // namespace
} // namespace olgui
