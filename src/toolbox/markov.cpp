#include "toolbox/markov.hpp"

#include "toolbox/extent_check.hpp"

#include <cmath>

namespace olgui {

namespace {

// Equally spaced points by repeated addition, so that rounding accumulates
// along the grid exactly as in SEQAD, which should replace this copy once
// the two meet on one branch.
void equally_spaced(double start, double step, int32_t n, Vec<double> x) {
    x(1) = start;
    for (int32_t i = 2; i <= n; ++i) x(i) = x(i - 1) + step;
}

// Standard normal distribution function.
double normal_cdf(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

} // namespace

double UniformGenerator::next() {
    // The top 52 bits, centred in their cell: never 0 or 1, which
    // std::uniform_real_distribution does not promise.
    return (double(engine_() >> 12) + 0.5) * 0x1p-52;
}

void UniformGenerator::fill(Vec<double> u) {
    for (int32_t i = 1; i <= u.extent(0); ++i) u(i) = next();
}

void MARKOVAR(double width, int32_t n, double rho, double sigma, Vec<double> y, Mat<double> P) {
    detail::require_extent("MARKOVAR", "y", y.extent(0), n);
    detail::require_extent("MARKOVAR", "P", P.extent(0), n);
    detail::require_extent("MARKOVAR", "P", P.extent(1), n);
    if (n < 2) throw std::invalid_argument("MARKOVAR: needs at least 2 states");

    const double sigmaz = std::sqrt(sigma * sigma / (1.0 - rho * rho));
    const double zmax = sigmaz * width;
    equally_spaced(-zmax, 2.0 * zmax / double(n - 1), n, y);
    for (int32_t i = 1; i <= n; ++i) {
        const double h1 = (y(2) - y(1)) / 2.0;
        P(i, 1) = normal_cdf((y(1) - rho * y(i) + h1) / sigma);
        for (int32_t j = 2; j <= n - 1; ++j) {
            const double hj = (y(j) - y(j - 1)) / 2.0;
            P(i, j) = normal_cdf((y(j) - rho * y(i) + hj) / sigma) -
                      normal_cdf((y(j) - rho * y(i) - hj) / sigma);
        }
        double sum = 0;
        for (int32_t j = 1; j <= n - 1; ++j) sum = sum + P(i, j);
        P(i, n) = 1.0 - sum;
    }
}

void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              UniformGenerator& rng) {
    detail::require_extent("MARKOVTP", "s", s.extent(0), T);
    detail::require_extent("MARKOVTP", "P", P.extent(0), n);
    detail::require_extent("MARKOVTP", "P", P.extent(1), n);
    if (s0 < 1 || s0 > n) throw std::invalid_argument("MARKOVTP: s0 is not a state");
    if (T < 1) return;

    // All T numbers at once, the last one unused, so that the generator
    // moves on by T whatever the path.
    Array<double, 1> u({T});
    rng.fill(u.view());
    s(1) = s0;
    for (int32_t t = 1; t <= T - 1; ++t) {
        const int32_t i = s(t);
        int32_t next = n;
        if (u(t) <= P(i, 1)) {
            next = 1;
        } else {
            double lo = P(i, 1);
            for (int32_t j = 2; j <= n; ++j) {
                const double hi = lo + P(i, j);
                if (lo < u(t) && u(t) <= hi) next = j;
                lo = hi;
            }
        }
        s(t + 1) = next;
    }
}

} // namespace olgui
