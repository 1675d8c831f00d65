// Standard deviations and correlations of output, consumption and hours
// over eight periods, one series per column of X.
#include "toolbox/trend_filter.hpp"

#include <cstdio>

int main() {
    const int32_t n = 8, m = 3;
    const double data[m][n] = {{1.2, 0.8, -0.3, -1.1, -0.6, 0.4, 1.0, 0.1},  // output
                               {0.7, 0.6, -0.1, -0.6, -0.4, 0.1, 0.5, 0.0},  // consumption
                               {-0.2, -0.4, 0.1, 0.6, 0.5, 0.0, -0.3, 0.2}}; // hours
    olgui::Array<double, 2> X({n, m}), R({m, m});
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t t = 1; t <= n; ++t) X(t, j) = data[j - 1][t - 1];
    olgui::CORRX(n, m, X.view(), R.view());
    std::printf("standard deviations: %.4f %.4f %.4f\n", R(1, 1), R(2, 2), R(3, 3));
    std::printf("corr(output, consumption) = %.4f\n", R(1, 2));
    std::printf("corr(output, hours)       = %.4f\n", R(1, 3));
    std::printf("corr(consumption, hours)  = %.4f\n", R(2, 3));
}
