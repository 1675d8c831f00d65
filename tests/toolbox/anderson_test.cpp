// Anderson acceleration on toy fixed-point maps whose fixed points are
// known: it must find them in far fewer steps than the plain iteration.
#include "toolbox/anderson.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace olgui {
namespace {

using Map = std::function<std::vector<double>(const std::vector<double>&)>;

double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// Steps until the point is within `tol` of `fixed`, at most `most`.
int steps_to(Anderson& a, const Map& g, std::vector<double> x, const std::vector<double>& fixed,
             double tol, int most) {
    for (int k = 1; k <= most; ++k) {
        x = a.step(x, g(x));
        if (distance(x, fixed) < tol) return k;
    }
    return most + 1;
}

// A linear contraction x -> M x + c of rate 0.9 in three dimensions, with
// the fixed point (1, 2, 3): the plain step needs hundreds of steps to
// 1e-10, Anderson with a memory of the dimension a handful.
TEST(Anderson, FindsTheFixedPointOfALinearContractionInAFewSteps) {
    const double M[3][3] = {{0.9, 0.05, 0}, {0, 0.5, 0.2}, {0.1, 0, 0.3}};
    const std::vector<double> fixed = {1, 2, 3};
    std::vector<double> c(3);
    for (int i = 0; i < 3; ++i) {
        c[i] = fixed[i];
        for (int j = 0; j < 3; ++j) c[i] -= M[i][j] * fixed[j];
    }
    const Map g = [&](const std::vector<double>& x) {
        std::vector<double> y = c;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) y[i] += M[i][j] * x[j];
        return y;
    };
    Anderson plain(0, 0, 1); // remembers nothing: the plain step
    Anderson accelerated(3, 1e-14, 1);
    const std::vector<double> start = {0, 0, 0};
    const int slow = steps_to(plain, g, start, fixed, 1e-10, 1000);
    const int fast = steps_to(accelerated, g, start, fixed, 1e-10, 1000);
    EXPECT_GT(slow, 150);
    EXPECT_LE(fast, 10);
    EXPECT_TRUE(accelerated.extrapolated());
    EXPECT_FALSE(plain.extrapolated());
}

// cos has the fixed point 0.739085..., which the plain step approaches
// by a factor of 0.67 a step.
TEST(Anderson, AcceleratesANonlinearMap) {
    const double fixed = 0.7390851332151607;
    const Map g = [](const std::vector<double>& x) { return std::vector<double>{std::cos(x[0])}; };
    Anderson plain(0, 0, 1);
    Anderson accelerated(2, 1e-12, 1);
    const int slow = steps_to(plain, g, {0.0}, {fixed}, 1e-12, 1000);
    const int fast = steps_to(accelerated, g, {0.0}, {fixed}, 1e-12, 1000);
    EXPECT_LT(fast * 3, slow);
}

// Without memory a step is x + mixing (g(x) - x), and after a restart the
// next step is such a plain one again.
TEST(Anderson, AStepWithoutMemoryIsTheMixedPlainStep) {
    Anderson a(3, 1e-10, 0.7);
    const std::vector<double> x = {1, -2}, gx = {2, 2};
    const std::vector<double> first = a.step(x, gx);
    EXPECT_FALSE(a.extrapolated());
    EXPECT_DOUBLE_EQ(first[0], 1 + 0.7 * 1);
    EXPECT_DOUBLE_EQ(first[1], -2 + 0.7 * 4);
    a.step(first, {2.1, 1.9});
    EXPECT_TRUE(a.extrapolated());
    a.restart();
    const std::vector<double> again = a.step(x, gx);
    EXPECT_FALSE(a.extrapolated());
    EXPECT_EQ(again, first);
}

} // namespace
} // namespace olgui
