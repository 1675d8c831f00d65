#include "toolbox/trend_filter.hpp"

#include "toolbox/extent_check.hpp"
#include "toolbox/lapack.hpp"

#include <cmath>
#include <limits>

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

} // namespace

void HPFILTER(int32_t n, Vec<const double> y, double lambda, Vec<double> c) {
    detail::require_extent("HPFILTER", "y", y.extent(0), n);
    detail::require_extent("HPFILTER", "c", c.extent(0), n);
    if (n <= 2) {
        for (int32_t i = 1; i <= n; ++i) c(i) = 0.0;
        return;
    }
    Array<double, 2> ab({3, n});
    fill_band(n, lambda, ab.view());
    // The trend in storage of its own, so that c may be the array y: each
    // c(i) is written after y(i) is read for the last time.
    Array<double, 1> trend({n});
    for (int32_t i = 1; i <= n; ++i) trend(i) = y(i);
    const lapack::Int nn = n;
    const lapack::Int kd = 2;
    const lapack::Int nrhs = 1;
    const lapack::Int ldab = 3;
    lapack::Int info = 0;
    lapack::dpbsv_("U", &nn, &kd, &nrhs, ab.data(), &ldab, trend.data(), &nn, &info, 1);
    if (info != 0) {
        for (int32_t i = 1; i <= n; ++i) c(i) = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    for (int32_t i = 1; i <= n; ++i) c(i) = y(i) - trend(i);
}

void CORRX(int32_t n, int32_t m, Mat<const double> X, Mat<double> R) {
    detail::require_extent("CORRX", "X", X.extent(0), n);
    detail::require_extent("CORRX", "X", X.extent(1), m);
    detail::require_extent("CORRX", "R", R.extent(0), m);
    detail::require_extent("CORRX", "R", R.extent(1), m);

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
