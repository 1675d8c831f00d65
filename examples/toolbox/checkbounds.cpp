// Which points lie outside the box 0 <= x1 <= 1, -2 <= x2 <= -1: a value
// on a bound is inside.
#include "toolbox/newton_system.hpp"

#include <cstdio>

int main() {
    olgui::Array<double, 2> box({2, 2});
    box(1, 1) = 0.0, box(1, 2) = 1.0;   // x1: lower, upper
    box(2, 1) = -2.0, box(2, 2) = -1.0; // x2
    const double points[][2] = {{0.5, -1.5}, {1.0, -2.0}, {1.5, -1.5}, {0.5, -0.5}, {-0.1, -3.0}};
    olgui::Array<double, 1> x({2});
    for (const auto& p : points) {
        x(1) = p[0], x(2) = p[1];
        const bool outside = olgui::CHECKBOUNDS(2, x.view(), box.view());
        std::printf("(%+.1f, %+.1f): %s\n", p[0], p[1], outside ? "outside" : "inside");
    }
}
