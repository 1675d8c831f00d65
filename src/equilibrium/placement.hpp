// Where a household's effective labour or labour income falls on the
// equally spaced grids: one end point, or a two-point split that gives the
// upper point `hi` the share `om` and the point below it 1 - om.
#pragma once

#include "driver/model_state.hpp"
#include "toolbox/grid_count.hpp"

#include <cstdint>

namespace olgui {

struct GridShare {
    int32_t hi;  // the end point, or the upper point of the split
    double om;   // share of hi in a split
    bool single; // all mass on hi
};

// x on xgrid: at or below the first point all mass goes to point 1; at or
// above xmax, or between the last stored point and xmax, to point nl. An
// undefined x (NaN) counts no grid point and goes to point 1, so that a
// degenerate run never reads or writes outside the grid.
inline GridShare place_on_xgrid(const ModelState& m, double x) {
    if (x <= m.xmin) return {1, 0, true};
    if (x >= m.xmax) return {m.nl, 0, true};
    const int32_t c =
        GridCounter<float>(m.xgrid.view(), m.xmin, m.xstep, m.settings.fast_counts)(x);
    if (c < 1) return {1, 0, true};
    if (c >= m.nl) return {m.nl, 0, true};
    const int32_t u = c + 1;
    return {u, (x - double(m.xgrid(u - 1))) / m.xstep, false};
}

// y on ygrid, with the same end cases at its first and last points.
inline GridShare place_on_ygrid(const ModelState& m, double y) {
    if (y <= m.ygrid(1)) return {1, 0, true};
    if (y >= m.ygrid(m.nk)) return {m.nk, 0, true};
    const int32_t c =
        GridCounter<double>(m.ygrid.view(), m.ymin, m.ystep, m.settings.fast_counts)(y);
    if (c < 1) return {1, 0, true};
    if (c >= m.nk) return {m.nk, 0, true};
    const int32_t u = c + 1;
    return {u, (y - m.ygrid(u - 1)) / m.ystep, false};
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
