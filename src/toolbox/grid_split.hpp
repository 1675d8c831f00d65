// Where a value falls on an ascending, equally spaced grid of n >= 2
// points: on one end point, or split between the points hi - 1 and hi, hi
// taking the share om. Inside the grid every placement is the same; they
// differ at the ends, which the caller chooses.
#pragma once

#include "toolbox/array.hpp"
#include "toolbox/grid_count.hpp"

#include <algorithm>
#include <cstdint>

namespace olgui {

// What a value at or beyond an end gets.
enum class EndRule {
    point, // all of it on the end point
    split, // the split of the end interval, its share below 0 or above 1 beyond the end
};

struct GridEnds {
    // Whether a value at or below the grid's low bound, or at or above its
    // high one, is placed by at_bounds before the grid is counted.
    bool bounds_tested;
    EndRule at_bounds;
    // A value whose count is 0 (only an undefined one, when the bounds are
    // tested) or n (at or above the last point, which in single precision
    // may lie below the high bound).
    EndRule beyond_points;
};

// The grid: its points, its bounds and step, and how it is counted (from
// the spacing, starting at lo, or by scanning; the count is the same).
template <class T> struct GridLine {
    View<const T, 1> points;
    double lo = 0, hi = 0, step = 0;
    GridCounter<T> count;

    GridLine() = default;
    GridLine(View<const T, 1> points_, double lo_, double hi_, double step_, bool fast_counts)
        : points(points_), lo(lo_), hi(hi_), step(step_), count(points_, lo_, step_, fast_counts) {}
};

// N is double, or a type that stands for a set of doubles (a range, say):
// the tests below then raise `unsure` where the set does not decide them.
template <class N> struct GridSplit {
    int32_t hi;  // the end point, or the upper point of the split
    N om;        // share of hi in a split
    bool single; // all on hi
};

// The tests of a placement; a set type gives its own beside it.
inline bool at_or_below(double a, double b, bool&) {
    return a <= b;
}
inline bool at_or_above(double a, double b, bool&) {
    return a >= b;
}
template <class T> inline int32_t points_not_above(const GridCounter<T>& counter, double x, bool&) {
    return counter(x);
}

// The ends are a template argument: this is the innermost arithmetic of
// the hours condition, and their tests fold away.
template <GridEnds ends, class N, class T>
inline GridSplit<N> split_on_grid(const GridLine<T>& g, N x, bool& unsure) {
    const int32_t n = g.points.extent(0);
    const T* p = g.points.data() - 1; // one-based; u is always in 2..n
    auto split = [&](int32_t u) -> GridSplit<N> {
        return {u, (x - double(p[u - 1])) / g.step, false};
    };
    if constexpr (ends.bounds_tested) {
        constexpr bool point = ends.at_bounds == EndRule::point;
        if (at_or_below(x, g.lo, unsure)) return point ? GridSplit<N>{1, N(0.0), true} : split(2);
        if (at_or_above(x, g.hi, unsure)) return point ? GridSplit<N>{n, N(0.0), true} : split(n);
    }
    const int32_t c = points_not_above(g.count, x, unsure);
    if constexpr (ends.beyond_points == EndRule::point) {
        if (c < 1) return {1, N(0.0), true};
        if (c >= n) return {n, N(0.0), true};
    }
    return split(std::clamp(c + 1, 2, n));
}

template <GridEnds ends, class T>
inline GridSplit<double> split_on_grid(const GridLine<T>& g, double x) {
    bool unsure = false;
    return split_on_grid<ends>(g, x, unsure);
}

// The same placement with the share measured against the two points
// themselves, om = (x - p(hi - 1)) / (p(hi) - p(hi - 1)), rather than the
// nominal step: a split between two stored points then keeps the mean at
// x exactly, however the points were rounded.
template <GridEnds ends, class T>
inline GridSplit<double> split_between_points(const GridLine<T>& g, double x) {
    GridSplit<double> s = split_on_grid<ends>(g, x);
    if (!s.single) {
        const T* p = g.points.data() - 1;
        s.om = (x - double(p[s.hi - 1])) / (double(p[s.hi]) - double(p[s.hi - 1]));
    }
    return s;
}

} // namespace olgui
