#include "toolbox/trend_filter.hpp"

#include "toolbox/extent_check.hpp"
#include "toolbox/lapack.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace olgui {

namespace {

// I + lambda K'K in upper band storage, column j holding A(j - 2, j),
// A(j - 1, j) and A(j, j); the entries above the first row are 0.
void fill_band(int32_t n, double lambda, Mat<double> ab) {
    if (n == 3) {
        // The corner corrections below overlap for so short a series; this
        // is the matrix of its one second difference.
        ab(1, 1) = 0.0;
        ab(2, 1) = 0.0;
        ab(3, 1) = 1.0 + lambda;
        ab(1, 2) = 0.0;
        ab(2, 2) = -2.0 * lambda;
        ab(3, 2) = 1.0 + 4.0 * lambda;
        ab(1, 3) = lambda;
        ab(2, 3) = -2.0 * lambda;
        ab(3, 3) = 1.0 + lambda;
        return;
    }
    for (int32_t i = 1; i <= n; ++i) {
        ab(1, i) = lambda;
        ab(2, i) = -4.0 * lambda;
        ab(3, i) = 1.0 + 6.0 * lambda;
    }
    ab(1, 1) = 0.0;
    ab(1, 2) = 0.0;
    ab(2, 1) = 0.0;
    ab(2, 2) = -2.0 * lambda;
    ab(2, n) = -2.0 * lambda;
    ab(3, 1) = 1.0 + lambda;
    ab(3, n) = 1.0 + lambda;
    ab(3, 2) = 1.0 + 5.0 * lambda;
    ab(3, n - 1) = 1.0 + 5.0 * lambda;
}

// Solves A x = rhs in place for a symmetric positive definite A given by
// its upper band with two codiagonals, ab (3 x size). False when A is not
// positive definite.
bool solve_band(Mat<double> ab, Vec<double> rhs) {
    const lapack::Int size = rhs.extent(0);
    const lapack::Int kd = 2;
    const lapack::Int nrhs = 1;
    const lapack::Int ldab = 3;
    lapack::Int info = 0;
    lapack::dpbsv_("U", &size, &kd, &nrhs, ab.data(), &ldab, rhs.data(), &size, &info, 1);
    return info == 0;
}

void fill_undefined(Vec<double> c) {
    for (int32_t i = 1; i <= c.extent(0); ++i) c(i) = std::numeric_limits<double>::quiet_NaN();
}

// Above this smoothing the solve for the trend loses about
// lambda * eps * max abs(y) to rounding (the matrix has the condition
// number 1 + 16 lambda), and from about 1e16 on it breaks down; the
// cycle is then solved for directly.
constexpr double trend_solve_limit = 1.0e6;

// c = y - tau written as c = K'w with (I / lambda + KK') w = K y, which
// holds for lambda > 0: the matrix is well conditioned for every large
// lambda, and lambda = inf leaves KK' w = K y, whose c is y less its
// least-squares line, the limit of the filter. n >= 3.
void cycle_from_second_differences(int32_t n, Vec<const double> y, double lambda, Vec<double> c) {
    const int32_t m = n - 2;
    // KK' in upper band storage: 1, -4 and 6 + 1 / lambda.
    Array<double, 2> ab({3, m});
    for (int32_t j = 1; j <= m; ++j) {
        ab(1, j) = j >= 3 ? 1.0 : 0.0;
        ab(2, j) = j >= 2 ? -4.0 : 0.0;
        ab(3, j) = 6.0 + 1.0 / lambda;
    }
    Array<double, 1> w({m});
    for (int32_t i = 1; i <= m; ++i) w(i) = y(i) - 2.0 * y(i + 1) + y(i + 2);
    if (!solve_band(ab.view(), w.view())) {
        fill_undefined(c);
        return;
    }
    // (K'w)(t) = w(t) - 2 w(t - 1) + w(t - 2), the w outside 1..m taken as 0;
    // y is no longer read, so c may be the array y.
    for (int32_t t = 1; t <= n; ++t) {
        double sum = 0;
        if (t <= m) sum = sum + w(t);
        if (t - 1 >= 1 && t - 1 <= m) sum = sum - 2.0 * w(t - 1);
        if (t - 2 >= 1) sum = sum + w(t - 2);
        c(t) = sum;
    }
}

} // namespace

void HPFILTER(int32_t n, Vec<const double> y, double lambda, Vec<double> c) {
    detail::require_extent("HPFILTER", "y", y.extent(0), n);
    detail::require_extent("HPFILTER", "c", c.extent(0), n);
    if (n <= 2) {
        for (int32_t i = 1; i <= n; ++i) c(i) = 0.0;
        return;
    }
    if (lambda > trend_solve_limit) {
        cycle_from_second_differences(n, y, lambda, c);
        return;
    }
    Array<double, 2> ab({3, n});
    fill_band(n, lambda, ab.view());
    // The trend in storage of its own, so that c may be the array y: each
    // c(i) is written after y(i) is read for the last time.
    Array<double, 1> trend({n});
    for (int32_t i = 1; i <= n; ++i) trend(i) = y(i);
    if (!solve_band(ab.view(), trend.view())) {
        fill_undefined(c);
        return;
    }
    for (int32_t i = 1; i <= n; ++i) c(i) = y(i) - trend(i);
}

void CORRX(int32_t n, int32_t m, Mat<const double> X, Mat<double> R) {
    detail::require_extent("CORRX", "X", X.extent(0), n);
    detail::require_extent("CORRX", "X", X.extent(1), m);
    detail::require_extent("CORRX", "R", R.extent(0), m);
    detail::require_extent("CORRX", "R", R.extent(1), m);
    // One observation has no spread to measure: every covariance is 0 / 0.
    if (n < 2)
        throw std::invalid_argument("CORRX: needs at least 2 observations, n = " +
                                    std::to_string(n));

    Array<double, 1> mu({m});
    for (int32_t j = 1; j <= m; ++j) {
        double sum = 0;
        for (int32_t t = 1; t <= n; ++t) sum = sum + X(t, j);
        mu(j) = sum / double(n);
    }
    Array<double, 2> d({n, m});
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t t = 1; t <= n; ++t) d(t, j) = X(t, j) - mu(j);
    // Only the diagonal and the upper triangle are read: the products of
    // the two triangles are the same numbers.
    Array<double, 2> cov({m, m});
    for (int32_t b = 1; b <= m; ++b) {
        for (int32_t a = 1; a <= b; ++a) {
            double s = 0;
            for (int32_t t = 1; t <= n; ++t) s = s + d(t, a) * d(t, b);
            cov(a, b) = s / double(n - 1);
        }
    }
    Array<double, 1> sd({m});
    for (int32_t j = 1; j <= m; ++j) sd(j) = std::sqrt(cov(j, j));
    for (int32_t j = 1; j <= m; ++j) R(j, j) = sd(j);
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t k = j + 1; k <= m; ++k) R(j, k) = cov(j, k) / (sd(j) * sd(k));
}

} // namespace olgui
