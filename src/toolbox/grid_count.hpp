// Number of points of an ascending grid that are not above a value. The
// grids are equally spaced, so the count is first guessed from the spacing
// and then corrected against the stored points: the result is always that
// of a full scan.
#pragma once

#include "toolbox/array.hpp"

#include <cmath>
#include <cstdint>

namespace olgui {

template <class T> int32_t count_not_above_scan(View<const T, 1> grid, double x) {
    int32_t c = 0;
    const int32_t n = grid.extent(0);
    for (int32_t j = 1; j <= n; ++j)
        if (double(grid(j)) <= x) ++c;
    return c;
}

// grid(j) is about start + (j - 1) * step; inv_step is 1 / step.
template <class T>
int32_t count_not_above(View<const T, 1> grid, double x, double start, double inv_step) {
    if (!(inv_step > 0) || !std::isfinite(inv_step))
        return count_not_above_scan(grid, x); // not an ascending grid
    const int32_t n = grid.extent(0);
    const T* g = grid.data() - 1;
    int32_t c;
    const double guess = (x - start) * inv_step + 1;
    if (!(guess >= 0)) // below the grid, or undefined
        c = 0;
    else if (guess >= n)
        c = n;
    else
        c = static_cast<int32_t>(guess);
    while (c < n && double(g[c + 1]) <= x) ++c;
    while (c > 0 && double(g[c]) > x) --c;
    return c;
}

// Counts on one grid, by either method: the first guess from the spacing
// is set up once.
template <class T> class GridCounter {
  public:
    GridCounter() = default;
    GridCounter(View<const T, 1> grid, double start, double step, bool fast)
        : grid_(grid), start_(start), inv_step_(1 / step), fast_(fast) {}

    int32_t operator()(double x) const {
        return fast_ ? count_not_above(grid_, x, start_, inv_step_)
                     : count_not_above_scan(grid_, x);
    }

  private:
    View<const T, 1> grid_;
    double start_ = 0, inv_step_ = 0;
    bool fast_ = false;
};

} // namespace olgui
