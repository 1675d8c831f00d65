// Where a household's effective labour or labour income falls on the
// equally spaced grids: one end point, or a two-point split that gives the
// upper point `hi` the share `om` and the point below it 1 - om.
#pragma once

#include "driver/model_state.hpp"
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

// x on xgrid, between xmin and xmax.
inline GridShare place_on_xgrid(const ModelState& m, double x) {
    const GridLine<float> line(m.xgrid.view(), m.xmin, m.xmax, m.xstep, m.settings.fast_counts);
    return split_on_grid<mass_ends>(line, x);
}

// y on ygrid, between its first and last points.
inline GridShare place_on_ygrid(const ModelState& m, double y) {
    const GridLine<double> line(m.ygrid.view(), m.ygrid(1), m.ygrid(m.nk), m.ystep,
                                m.settings.fast_counts);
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
