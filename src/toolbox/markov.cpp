#include "toolbox/markov.hpp"

#include "toolbox/extent_check.hpp"
#include "toolbox/utilities.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace olgui {

namespace {

// Standard normal distribution function.
double normal_cdf(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

void require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument(what);
}

// Checks that every row of P is a probability distribution.
void check_rows(int32_t n, Mat<const double> P) {
    for (int32_t i = 1; i <= n; ++i) {
        double sum = 0;
        for (int32_t j = 1; j <= n; ++j) {
            const double p = P(i, j);
            require(p >= 0 && std::isfinite(p), "MARKOVTP: P(" + std::to_string(i) + ", " +
                                                    std::to_string(j) + ") = " + std::to_string(p) +
                                                    " is not a probability");
            sum = sum + p;
        }
        require(std::abs(sum - 1.0) <= row_sum_tolerance,
                "MARKOVTP: row " + std::to_string(i) + " of P sums to " + std::to_string(sum));
    }
}

// Checks the arguments but the numbers drawn.
void check_chain(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s) {
    require(T >= 0, "MARKOVTP: T is negative");
    detail::require_extent("MARKOVTP", "s", s.extent(0), T);
    detail::require_extent("MARKOVTP", "P", P.extent(0), n);
    detail::require_extent("MARKOVTP", "P", P.extent(1), n);
    require(s0 >= 1 && s0 <= n, "MARKOVTP: s0 is not a state");
    check_rows(n, P);
}

// A draw above the row's sum, which may fall short of 1 by the tolerance,
// moves the chain to the last state n.
void simulate(int32_t T, Mat<const double> P, int32_t s0, Vec<int32_t> s, Vec<const double> u) {
    const int32_t n = P.extent(0);
    if (T < 1) return;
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
    require(n >= 2, "MARKOVAR: needs at least 2 states");
    require(std::abs(rho) < 1.0, "MARKOVAR: needs abs(rho) < 1");
    require(sigma > 0.0 && std::isfinite(sigma), "MARKOVAR: needs a finite sigma > 0");
    require(width > 0.0 && std::isfinite(width), "MARKOVAR: needs a finite width > 0");

    const double sigmaz = std::sqrt(sigma * sigma / (1.0 - rho * rho));
    const double zmax = sigmaz * width;
    SEQAD(-zmax, 2.0 * zmax / double(n - 1), n, y);
    for (int32_t i = 1; i <= n; ++i) {
        const double h1 = (y(2) - y(1)) / 2.0;
        P(i, 1) = normal_cdf((y(1) - rho * y(i) + h1) / sigma);
        // Phi is increasing, so max(0, .) of a difference, and of the
        // remainder of the last column, only mends rounding: far out in the
        // tail the sum of the others may exceed 1 by an ulp.
        for (int32_t j = 2; j <= n - 1; ++j) {
            const double hj = (y(j) - y(j - 1)) / 2.0;
            P(i, j) = std::max(0.0, normal_cdf((y(j) - rho * y(i) + hj) / sigma) -
                                        normal_cdf((y(j) - rho * y(i) - hj) / sigma));
        }
        double sum = 0;
        for (int32_t j = 1; j <= n - 1; ++j) sum = sum + P(i, j);
        P(i, n) = std::max(0.0, 1.0 - sum);
    }
}

void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              Vec<const double> u) {
    check_chain(T, n, P, s0, s);
    detail::require_extent("MARKOVTP", "u", u.extent(0), T);
    for (int32_t t = 1; t <= T - 1; ++t)
        require(u(t) > 0.0 && u(t) < 1.0,
                "MARKOVTP: u(" + std::to_string(t) + ") lies outside (0, 1)");
    simulate(T, P, s0, s, u);
}

void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              UniformGenerator& rng) {
    check_chain(T, n, P, s0, s);
    // All T numbers at once, the last one unused, so that the generator
    // moves on by T whatever the path.
    Array<double, 1> u({T});
    rng.fill(u.view());
    simulate(T, P, s0, s, u.view());
}

} // namespace olgui
