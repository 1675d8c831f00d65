// Where a household's effective labour or labour income falls on the
// equally spaced grids: one end point, or a two-point split that gives the
// upper point `hi` the share `om` and the point below it 1 - om.
#pragma once

#include "model/grids.hpp"
#include "toolbox/grid_split.hpp"

#include <cstdint>

namespace olgui {

using GridShare = GridSplit<double>;

// Mass is never carried beyond an end: at or beyond the bounds, and where
// the count reaches an end (a single-precision last point below xmax, or
// an undefined value, which counts no point and goes to point 1, so that a
// degenerate run never reads or writes outside the grid), all of it goes
// on the end point.
constexpr GridEnds mass_ends{true, EndRule::point, EndRule::point};

// x on xgrid, between xmin and xmax; `fast_counts`: the count from the
// spacing rather than by a scan.
inline GridShare place_on_xgrid(const Grids& g, bool fast_counts, double x) {
    const GridLine<float> line(g.xgrid.view(), g.xmin, g.xmax, g.xstep, fast_counts);
    return split_on_grid<mass_ends>(line, x);
}

// y on ygrid, between its first and last points.
inline GridShare place_on_ygrid(const Grids& g, bool fast_counts, double y) {
    const GridLine<double> line(g.ygrid.view(), g.ygrid(1), g.ygrid(g.nk), g.ystep, fast_counts);
    return split_on_grid<mass_ends>(line, y);
}

// Adds mass to a one-based vector as the placement says, upper point first.
template <class Add> inline void spread(const GridShare& g, double mass, Add&& add) {
    if (g.single) {
        add(g.hi, mass);
    } else {
        add(g.hi, mass * g.om);
        add(g.hi - 1, (1 - g.om) * mass);
    }
}

} // namespace olgui
