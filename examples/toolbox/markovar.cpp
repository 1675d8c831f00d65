// Log income z' = 0.9 z + e, sd(e) = 0.1, as a chain on 5 states spanning
// 3 unconditional standard deviations each side; then 100000 periods of it
// from the middle state, and how often each state came up.
#include "toolbox/markov.hpp"

#include <cstdio>

int main() {
    const int32_t n = 5, periods = 100000;
    olgui::Array<double, 1> z({n});
    olgui::Array<double, 2> P({n, n});
    olgui::MARKOVAR(3.0, n, 0.9, 0.1, z.view(), P.view());
    std::printf("  z       P(i, 1..5): from state i to each state\n");
    for (int32_t i = 1; i <= n; ++i) {
        std::printf("%+.4f ", z(i));
        for (int32_t j = 1; j <= n; ++j) std::printf(" %.4f", P(i, j));
        std::printf("\n");
    }
    olgui::UniformGenerator rng(42);
    olgui::Array<int32_t, 1> s({periods});
    olgui::MARKOVTP(periods, n, P.view(), 3, s.view(), rng);
    int32_t count[n] = {};
    for (int32_t t = 1; t <= periods; ++t) ++count[s(t) - 1];
    std::printf("share of periods:");
    for (int32_t i = 0; i < n; ++i) std::printf(" %.3f", double(count[i]) / periods);
    std::printf("\n");
}
