/*
 * Checks HPFILTER, which returns the deviations of a series from its smooth trend, and CORRX,
 * which returns standard deviations and correlations. HPFILTER is compared with an independent
 * dense solve and with cases whose answer is known exactly, such as straight lines and infinite
 * lambda. Both routines write into arrays supplied by the caller, so the helpers hp and corrx fill
 * these with a marker value first to expose elements that were not written.
 */
#include "toolbox/trend_filter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace olgui {
namespace {

// A random walk that sets out from 10, indexed from 1 to n. The fixed seed makes repeated calls
// give the same series.
Array<double, 1> random_series(int32_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Array<double, 1> y({n});
    double level = 10;
    for (int32_t t = 1; t <= n; ++t) {
        level += normal(gen);
        y(t) = level;
    }
    return y;
}

// y - tau with (I + lambda K'K) tau = y, K the second-difference matrix,
// formed densely and solved by Gaussian elimination with partial pivoting,
// in long double so that it stays a reference up to lambda = 1e8.
std::vector<double> dense_cycle(const Array<double, 1>& y, double lambda) {
    using Real = long double;
    const int n = y.extent(0);
    // The extra column n holds the right-hand side y, so row operations carry it along. Indices
    // here start at 0, while y starts at 1.
    std::vector<std::vector<Real>> a(n, std::vector<Real>(n + 1, 0.0));
    for (int i = 0; i < n; ++i) {
        a[i][i] = 1.0;
        a[i][n] = y(i + 1);
    }
    // Row r of K holds 1, -2, 1 in columns r to r + 2 and adds lambda times the products of those
    // entries. For n = 3 there is one such row, and the middle diagonal element becomes 1 + 4
    // lambda.
    const Real k[3] = {1, -2, 1};
    for (int r = 0; r + 2 < n; ++r)
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) a[r + p][r + q] += Real(lambda) * k[p] * k[q];
    for (int col = 0; col < n; ++col) {
        // Taking the largest remaining entry of the column as pivot keeps each factor f at most 1
        // in size, which limits the growth of rounding errors.
        int pivot = col;
        for (int i = col + 1; i < n; ++i)
            if (std::abs(a[i][col]) > std::abs(a[pivot][col])) pivot = i;
        std::swap(a[col], a[pivot]);
        for (int i = col + 1; i < n; ++i) {
            const Real f = a[i][col] / a[col][col];
            for (int j = col; j <= n; ++j) a[i][j] -= f * a[col][j];
        }
    }
    std::vector<Real> tau(n);
    // Back substitution from the last row up, since tau[i] needs each later tau[j].
    for (int i = n - 1; i >= 0; --i) {
        Real s = a[i][n];
        for (int j = i + 1; j < n; ++j) s -= a[i][j] * tau[j];
        tau[i] = s / a[i][i];
    }
    std::vector<double> c(n);
    // The difference is taken in long double and rounded once, because y and tau can be close
    // together.
    for (int i = 0; i < n; ++i) c[i] = double(Real(y(i + 1)) - tau[i]);
    return c;
}

Array<double, 1> hp(const Array<double, 1>& y, double lambda) {
    // An element the filter skips keeps -99 and fails the comparison that follows.
    Array<double, 1> c({y.extent(0)}, -99.0);
    HPFILTER(y.extent(0), y.view(), lambda, c.view());
    return c;
}

struct HpCase {
    int32_t n;
    double lambda;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HpCase. Ten digits are needed to tell 1.000001e6 from 1e6; the default six print both as 1e+06.
void PrintTo(const HpCase& c, std::ostream* os) {
    *os << "n = " << c.n << ", lambda = " << std::setprecision(10) << c.lambda;
}

class HpFilter : public ::testing::TestWithParam<HpCase> {};

TEST_P(HpFilter, MatchesTheDenseSolve) {
    // Short series check the corners (n = 3 has one second difference, at
    // n = 4 and 5 the two corners meet). Above lambda = 1e6 the cycle is
    // solved for instead of the trend.
    const auto [n, lambda] = GetParam();
    const Array<double, 1> y = random_series(n, 17);
    const Array<double, 1> c = hp(y, lambda);
    const std::vector<double> ref = dense_cycle(y, lambda);
    for (int32_t t = 1; t <= n; ++t) EXPECT_NEAR(c(t), ref[t - 1], 1e-9) << "t = " << t;
}

// 1e6 and 1.000001e6 lie on either side of the switch between the two ways of solving, so both are
// compared with the same reference near the boundary.
INSTANTIATE_TEST_SUITE_P(Series, HpFilter,
                         ::testing::Values(HpCase{50, 1600}, HpCase{50, 6.25}, HpCase{5, 100},
                                           HpCase{4, 100}, HpCase{3, 100}, HpCase{3, 0.5},
                                           HpCase{50, 1e6}, HpCase{50, 1.000001e6}, HpCase{50, 1e8},
                                           HpCase{5, 1e8}, HpCase{4, 1e7}, HpCase{3, 1e7}));

// With lambda = 0 the system reduces to tau = y, so the deviations must be exactly zero.
TEST(HpFilterTrend, LambdaZeroKeepsTheSeries) {
    const Array<double, 1> c = hp(random_series(12, 3), 0.0);
    for (int32_t t = 1; t <= 12; ++t) EXPECT_EQ(c(t), 0.0);
}

// A line has zero second differences, so it costs no penalty and fits itself perfectly whatever
// lambda is. The tolerance only allows for rounding.
TEST(HpFilterTrend, StraightLineIsItsOwnTrend) {
    Array<double, 1> y({30});
    for (int32_t t = 1; t <= 30; ++t) y(t) = 2.0 + 0.5 * t;
    for (double lambda : {1.0, 1600.0, 1.0e5}) {
        const Array<double, 1> c = hp(y, lambda);
        for (int32_t t = 1; t <= 30; ++t) EXPECT_NEAR(c(t), 0.0, 1e-8) << "lambda = " << lambda;
    }
}

TEST(HpFilterTrend, StraightLineStaysItsOwnTrendForEveryLargeLambda) {
    // Solved for the trend, this line kept about 1e-6 at lambda = 1e7,
    // 1e-3 at 1e12 and became NaN at 1e16.
    const double inf = std::numeric_limits<double>::infinity();
    Array<double, 1> y({200});
    for (int32_t t = 1; t <= 200; ++t) y(t) = 7.1 + 0.3 * t;
    for (double lambda : {1.0e7, 1.0e12, 1.0e16, 1.0e300, inf}) {
        const Array<double, 1> c = hp(y, lambda);
        for (int32_t t = 1; t <= 200; ++t)
            ASSERT_NEAR(c(t), 0.0, 1e-11) << "lambda = " << lambda << ", t = " << t;
    }
}

// An infinite penalty forces the second differences of the trend to zero, which leaves a straight
// line, and the closest one to the data is the least-squares line.
TEST(HpFilterTrend, InfiniteLambdaLeavesTheDeviationsFromTheLeastSquaresLine) {
    const int32_t n = 60;
    const Array<double, 1> y = random_series(n, 29);
    // The least-squares line a + b t, in long double.
    long double st = 0, sy = 0, stt = 0, sty = 0;
    for (int32_t t = 1; t <= n; ++t) {
        st += t;
        sy += y(t);
        stt += static_cast<long double>(t) * t;
        sty += t * static_cast<long double>(y(t));
    }
    // Slope and intercept from the normal equations, using the sums of t, y, t squared and t times
    // y.
    const long double b = (n * sty - st * sy) / (n * stt - st * st);
    const long double a = (sy - b * st) / n;
    const Array<double, 1> c = hp(y, std::numeric_limits<double>::infinity());
    for (int32_t t = 1; t <= n; ++t)
        EXPECT_NEAR(c(t), double(y(t) - (a + b * t)), 1e-10) << "t = " << t;
}

// Fewer than three values have no second difference to penalise, so the deviations are exactly
// zero.
TEST(HpFilterTrend, OneOrTwoValuesAreTheirOwnTrend) {
    for (int32_t n : {1, 2}) {
        const Array<double, 1> c = hp(random_series(n, 5), 1600.0);
        for (int32_t t = 1; t <= n; ++t) EXPECT_EQ(c(t), 0.0);
    }
}

// The two lambdas cover both ways of solving, and the short lengths cover the corners and the case
// without a second difference.
TEST(HpFilterTrend, SeriesAndDeviationsMayShareOneArray) {
    for (double lambda : {1600.0, 1.0e8})
        for (int32_t n : {50, 4, 3, 2}) {
            const Array<double, 1> y = random_series(n, 23);
            const Array<double, 1> apart = hp(y, lambda);
            Array<double, 1> shared = y;
            // Input and output are the same storage here, so an element of y overwritten before
            // its last use would change the result. Equality is exact because the arithmetic
            // should not depend on where the output goes.
            HPFILTER(n, shared.view(), lambda, shared.view());
            for (int32_t t = 1; t <= n; ++t)
                EXPECT_EQ(shared(t), apart(t)) << "lambda " << lambda << ", n " << n << ", t " << t;
        }
}

TEST(HpFilterTrend, RejectsArraysOfAnotherSize) {
    Array<double, 1> y({10});
    Array<double, 1> c({9});
    EXPECT_THROW(HPFILTER(10, y.view(), 1600.0, c.view()), std::invalid_argument);
}

// A correlation lies between -1 and 1, so 99 can only mean that CORRX did not write the element.
constexpr double untouched = 99.0;

Array<double, 2> corrx(const Array<double, 2>& x) {
    const int32_t m = x.extent(1);
    Array<double, 2> r({m, m}, untouched);
    CORRX(x.extent(0), m, x.view(), r.view());
    return r;
}

TEST(Corrx, StandardDeviationsAndCorrelations) {
    // Deviations (-1, 0, 1), (-1, 1, 0), (-2, 0, 2): variances with the
    // divisor n - 1 are 1, 1 and 4.
    Array<double, 2> x({3, 3});
    // Each inner row is one series and becomes a column of x.
    const double cols[3][3] = {{1, 2, 3}, {1, 3, 2}, {2, 4, 6}};
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t t = 1; t <= 3; ++t) x(t, j) = cols[j - 1][t - 1];
    const Array<double, 2> r = corrx(x);
    EXPECT_EQ(r(1, 1), 1.0);
    EXPECT_EQ(r(2, 2), 1.0);
    EXPECT_EQ(r(3, 3), 2.0);
    // The covariance of series 1 and 2 is (1 + 0 + 0) / 2 = 0.5, divided by 1 * 1. For series 2
    // and 3 it is (2 + 0 + 0) / 2 = 1, divided by 1 * 2, again 0.5.
    EXPECT_EQ(r(1, 2), 0.5);
    EXPECT_EQ(r(1, 3), 1.0);
    EXPECT_EQ(r(2, 3), 0.5);
    // CORRX fills only the diagonal and the part above it; callers must not read the elements
    // below.
    EXPECT_EQ(r(2, 1), untouched);
    EXPECT_EQ(r(3, 1), untouched);
    EXPECT_EQ(r(3, 2), untouched);
}

TEST(Corrx, RefusesFewerThanTwoObservations) {
    // With one observation every covariance is 0 / 0; with none, the means
    // are 0 / 0 as well.
    for (int32_t n : {0, 1}) {
        Array<double, 2> x({n, 2}, 1.0);
        Array<double, 2> r({2, 2}, untouched);
        EXPECT_THROW(CORRX(n, 2, x.view(), r.view()), std::invalid_argument) << "n = " << n;
        // The refusal has to come before anything is written to the result.
        for (double v : r) EXPECT_EQ(v, untouched);
    }
}

TEST(Corrx, IdenticalAndNegatedSeries) {
    const Array<double, 1> s = random_series(40, 11);
    Array<double, 2> x({40, 3});
    for (int32_t t = 1; t <= 40; ++t) {
        x(t, 1) = s(t);
        x(t, 2) = s(t);
        x(t, 3) = -s(t);
    }
    const Array<double, 2> r = corrx(x);
    // Negation is exact and the deviations enter squared, so the three standard deviations must
    // agree to the last bit. The correlations pass through a division and get a small tolerance.
    EXPECT_EQ(r(1, 1), r(2, 2));
    EXPECT_EQ(r(1, 1), r(3, 3));
    EXPECT_NEAR(r(1, 2), 1.0, 1e-14);
    EXPECT_NEAR(r(1, 3), -1.0, 1e-14);
    EXPECT_NEAR(r(2, 3), -1.0, 1e-14);
    EXPECT_EQ(r(2, 1), untouched);
}

} // namespace
} // namespace olgui
