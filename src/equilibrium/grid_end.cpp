#include "equilibrium/grid_end.hpp"

namespace olgui {

GridEnd grid_end(const ModelState& m) {
    GridEnd end;
    if (m.nk < 1 || m.dist.size() == 0) return end;
    double top_total = 0, total = 0;
    for (int32_t it = 1; it <= ModelState::nages; ++it) {
        double top = 0, age = 0;
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il) {
                for (int32_t ia = 1; ia <= m.nk; ++ia) age += m.dist(ia, il, ie, it);
                top += m.dist(m.nk, il, ie, it);
            }
        top_total += top;
        total += age;
        if (age > 0 && top / age > end.peak_share) {
            end.peak_share = top / age;
            end.peak_age = it;
        }
    }
    if (total > 0) end.share = top_total / total;
    return end;
}

} // namespace olgui
