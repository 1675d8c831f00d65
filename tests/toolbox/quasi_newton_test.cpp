// Newton steps driven by their caller on toy systems: a linear one is
// solved in one step, Broyden's updates make up for a Jacobian taken at the
// start, a step that overshoots is shortened, and one that cannot help is
// handed back to the caller.
#include "toolbox/dense_lu.hpp"
#include "toolbox/quasi_newton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace olgui {
namespace {

using Vector = std::vector<double>;
using System = std::function<Vector(const Vector&)>;

double largest(const Vector& f) {
    double m = 0;
    for (const double v : f) m = std::max(m, std::abs(v));
    return m;
}

// Evaluations until the largest |F| is below `tolerance`, the first included.
int evaluations_to(const System& f, QuasiNewton& newton, Vector x, double tolerance, int most) {
    for (int k = 1; k <= most; ++k) {
        const Vector fx = f(x);
        if (largest(fx) < tolerance) return k;
        x = newton.next(x, fx, largest(fx));
    }
    return most + 1;
}

TEST(DenseLu, SolvesAndRefusesASingularMatrix) {
    const DenseLu lu({2, 1, 0, 1, 3, 1, 0, 1, 4}, 3);
    const Vector x = lu.solve({3, 5, 5});
    EXPECT_NEAR(x[0], 1, 1e-15);
    EXPECT_NEAR(x[1], 1, 1e-15);
    EXPECT_NEAR(x[2], 1, 1e-15);
    EXPECT_THROW(DenseLu({1, 2, 2, 4}, 2), std::domain_error);
    EXPECT_THROW(DenseLu({1, 2, 3}, 2), std::invalid_argument);
    EXPECT_THROW(DenseLu({1, NAN, 0, 1}, 2), std::invalid_argument);
    EXPECT_THROW(lu.solve({1, 2}), std::invalid_argument);
}

TEST(QuasiNewton, EndsALinearSystemInOneStep) {
    // F(x) = A x - b with its own Jacobian A: the first step lands on the root.
    const Vector a = {4, 1, 0, 1, 3, -1, 0, -1, 2}, b = {1, 2, 3};
    const System f = [&](const Vector& x) {
        Vector r(3);
        for (int i = 0; i < 3; ++i)
            r[i] = a[3 * i] * x[0] + a[3 * i + 1] * x[1] + a[3 * i + 2] * x[2] - b[i];
        return r;
    };
    QuasiNewton newton(a, 3, {});
    EXPECT_EQ(evaluations_to(f, newton, {10, -7, 3}, 1e-13, 5), 2);
    EXPECT_EQ(newton.last_move(), QuasiNewtonMove::newton);
}

// A mildly nonlinear system with the root (1, 2), and its Jacobian.
Vector curved(const Vector& x) {
    return {x[0] * x[0] + x[1] - 3, x[0] + 0.5 * x[1] * x[1] - 3};
}
Vector curved_jacobian(const Vector& x) {
    return {2 * x[0], 1, 1, x[1]};
}

TEST(QuasiNewton, BroydenUpdatesMakeUpForAJacobianOfTheStart) {
    const Vector start = {1.4, 1.6};
    QuasiNewton fixed(curved_jacobian(start), 2, {});
    QuasiNewton updated(curved_jacobian(start), 2, {.broyden = true});
    const int with_fixed = evaluations_to(curved, fixed, start, 1e-12, 60);
    const int with_updates = evaluations_to(curved, updated, start, 1e-12, 60);
    EXPECT_LE(with_fixed, 60);
    EXPECT_LT(with_updates, with_fixed);
    EXPECT_GE(updated.updates(), 1);
    EXPECT_EQ(fixed.updates(), 0);
}

TEST(QuasiNewton, ShortensAStepThatOvershoots) {
    // atan's Newton step from 1.5 lands at -1.69, where |atan| is larger.
    const System f = [](const Vector& x) { return Vector{std::atan(x[0])}; };
    QuasiNewton newton({1 / (1 + 1.5 * 1.5)}, 1, {.max_shortenings = 3});
    Vector x = {1.5};
    Vector fx = f(x);
    x = newton.next(x, fx, largest(fx));
    EXPECT_LT(x[0], -1.6);
    fx = f(x);
    const Vector shorter = newton.next(x, fx, largest(fx));
    EXPECT_EQ(newton.last_move(), QuasiNewtonMove::shortened);
    EXPECT_NEAR(shorter[0], 1.5 + 0.5 * (x[0] - 1.5), 1e-15);
    EXPECT_LT(std::abs(std::atan(shorter[0])), std::atan(1.5));
}

TEST(QuasiNewton, HandsBackAStepThatCannotHelpAndAcceptsTheCallersNextPoint) {
    // A Jacobian of the wrong sign: every step it proposes goes uphill.
    const System f = [](const Vector& x) { return Vector{x[0] - 1}; };
    QuasiNewton newton({-1}, 1, {.max_shortenings = 1});
    Vector x = {2};
    x = newton.next(x, f(x), largest(f(x)));
    EXPECT_DOUBLE_EQ(x[0], 3);
    x = newton.next(x, f(x), largest(f(x)));
    EXPECT_EQ(newton.last_move(), QuasiNewtonMove::shortened);
    EXPECT_DOUBLE_EQ(x[0], 2.5);
    x = newton.next(x, f(x), largest(f(x)));
    EXPECT_EQ(newton.last_move(), QuasiNewtonMove::failed);
    EXPECT_DOUBLE_EQ(x[0], 2); // the point accepted last
    // The caller's own step, worse or not, is where the search goes on from.
    newton.restart();
    const Vector from = {2.5};
    x = newton.next(from, f(from), largest(f(from)));
    EXPECT_EQ(newton.last_move(), QuasiNewtonMove::newton);
    EXPECT_DOUBLE_EQ(x[0], 4);
}

TEST(QuasiNewton, RefusesWhatItCannotUse) {
    EXPECT_THROW(QuasiNewton({0}, 1, {}), std::domain_error);
    EXPECT_THROW(QuasiNewton({1}, 1, {.shortening = 1}), std::invalid_argument);
    QuasiNewton newton({1, 0, 0, 1}, 2, {});
    EXPECT_THROW(newton.next({1}, {1}, 1), std::invalid_argument);
}

} // namespace
} // namespace olgui
