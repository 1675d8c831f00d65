// The cycle of a quarterly series: a trend growing 0.5% a quarter with a
// five-year wave of 2% on it. HPFILTER with lambda = 1600 takes out the
// trend and keeps the wave; lambda = inf takes out the least-squares line
// alone, and with it some of the wave.
#include "toolbox/trend_filter.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

int main() {
    const int32_t n = 40;
    const double pi = std::acos(-1.0);
    olgui::Array<double, 1> y({n}), cycle({n}), from_line({n});
    for (int32_t t = 1; t <= n; ++t) y(t) = 0.005 * t + 0.02 * std::sin(2 * pi * t / 20);
    olgui::HPFILTER(n, y.view(), 1600.0, cycle.view());
    olgui::HPFILTER(n, y.view(), std::numeric_limits<double>::infinity(), from_line.view());
    std::printf("   t        y   cycle(1600)  wave      from the line\n");
    for (int32_t t = 1; t <= n; t += 4)
        std::printf("%4d %8.4f %10.4f %9.4f %10.4f\n", t, y(t), cycle(t),
                    0.02 * std::sin(2 * pi * t / 20), from_line(t));
}
