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

// Whether a grid of this spacing can be counted from it: 1 / step is a
// positive finite number (not so for a grid that does not ascend).
inline bool countable_from_spacing(double inv_step) {
    return inv_step > 0 && std::isfinite(inv_step);
}

// grid(j) is about start + (j - 1) * step; inv_step is 1 / step, which
// countable_from_spacing accepts. Inlined: the hours condition counts once
// per age of a spell, and the call cost more than the guess.
template <class T>
[[gnu::always_inline]] inline int32_t count_from_spacing(View<const T, 1> grid, double x,
                                                         double start, double inv_step) {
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

// Counts on one grid, by either method: the first guess from the spacing,
// and whether the spacing can give one, are set up once.
template <class T> class GridCounter {
  public:
    GridCounter() = default;
    GridCounter(View<const T, 1> grid, double start, double step, bool fast)
        : grid_(grid), start_(start), inv_step_(1 / step),
          fast_(fast && countable_from_spacing(inv_step_)) {}

    int32_t operator()(double x) const {
        return fast_ ? count_from_spacing(grid_, x, start_, inv_step_)
                     : count_not_above_scan(grid_, x);
    }

  private:
    View<const T, 1> grid_;
    double start_ = 0, inv_step_ = 0;
    bool fast_ = false;
};

} // namespace olgui
