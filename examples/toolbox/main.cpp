// Three toolbox routines in a model of one's own: an income process as a
// Markov chain, the cycle of a series, and the root of a small system.
// Ends with status 0 when every result is what it should be.
#include "toolbox/toolbox.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>

using olgui::Array;

int main() {
    bool good = true;

    // Log income z' = 0.9 z + e, sd(e) = 0.1, on 5 states over +-3 sd.
    const int32_t n = 5;
    Array<double, 1> y({n});
    Array<double, 2> P({n, n});
    olgui::MARKOVAR(3.0, n, 0.9, 0.1, y.view(), P.view());
    for (int32_t i = 1; i <= n; ++i) {
        double sum = 0;
        for (int32_t j = 1; j <= n; ++j) sum += P(i, j);
        std::printf("state %d: z = %+.4f, rows sum to %.15f\n", i, y(i), sum);
        good = good && std::abs(sum - 1) < 1e-12;
    }

    // The cycle of a trend with a wave on it: the filter keeps the wave.
    const int32_t t = 40;
    Array<double, 1> series({t}), cycle({t});
    for (int32_t k = 1; k <= t; ++k) series(k) = 0.5 * k + std::sin(k);
    olgui::HPFILTER(t, series.view(), 1600.0, cycle.view());
    double cycle_sum = 0;
    for (int32_t k = 1; k <= t; ++k) cycle_sum += cycle(k);
    std::printf("cycle at 10: %+.4f (the wave: %+.4f), mean %.2e\n", cycle(10), std::sin(10.0),
                cycle_sum / t);
    good = good && std::abs(cycle_sum / t) < 1e-9;

    // x1^2 + x2^2 = 2 and x1 = x2 inside [0, 5]^2: the root (1, 1).
    Array<double, 1> x0({2}), x({2});
    Array<double, 2> box({2, 2});
    x0(1) = 3, x0(2) = 0.5;
    box(1, 1) = box(2, 1) = 0;
    box(1, 2) = box(2, 2) = 5;
    auto f = [](int32_t, int32_t, olgui::Vec<const double> v, olgui::Vec<double> fv) {
        fv(1) = v(1) * v(1) + v(2) * v(2) - 2;
        fv(2) = v(1) - v(2);
    };
    olgui::FIXVMN(2, x0.view(), box.view(), f, x.view(), std::cerr);
    std::printf("root: (%.10f, %.10f)\n", x(1), x(2));
    good = good && std::abs(x(1) - 1) < 1e-8 && std::abs(x(2) - 1) < 1e-8;

    std::puts(good ? "all as expected" : "NOT as expected");
    return good ? 0 : 1;
}
