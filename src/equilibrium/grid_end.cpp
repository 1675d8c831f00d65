/*
 * Sums the mass on the last asset point and on all points, age by age, to give its overall share
 * and the age where that share peaks.
 */
#include "equilibrium/grid_end.hpp"

namespace olgui {

GridEnd grid_end(const Distribution& d) {
    GridEnd end;
    const int32_t nk = d.mass.extent(0), nl = d.mass.extent(1);
    if (nk < 1 || d.mass.size() == 0) return end;
    double top_total = 0, total = 0;
    for (int32_t it = 1; it <= nages; ++it) {
        double top = 0, age = 0;
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= nl; ++il) {
                for (int32_t ia = 1; ia <= nk; ++ia) age += d.mass(ia, il, ie, it);
                top += d.mass(nk, il, ie, it);
            }
        top_total += top;
        total += age;
        // An age without mass is skipped rather than divided by zero; between equal shares the
        // youngest age stays.
        if (age > 0 && top / age > end.peak_share) {
            end.peak_share = top / age;
            end.peak_age = it;
        }
    }
    if (total > 0) end.share = top_total / total;
    return end;
}

} // namespace olgui
