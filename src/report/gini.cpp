#include "report/gini.hpp"

#include <vector>

namespace olgui {

double GINI(int32_t n, Vec<const double> f, Vec<const double> x) {
    double total = 0;
    for (int32_t i = 1; i <= n; ++i) total += f(i) * x(i);
    if (total == 0) return 0;
    double lprev = f(1) * x(1) / total;
    double g = 1 - lprev * f(1);
    for (int32_t i = 2; i <= n; ++i) {
        const double li = f(i) * x(i) / total + lprev;
        g = g - (li + lprev) * f(i);
        lprev = li;
    }
    return g;
}

void inequality_measures(ModelState& m) {
    for (int32_t i = 1; i <= m.nl; ++i) m.xgrid2(i) = m.xgrid(i);
    for (int32_t i = 1; i <= m.nk; ++i) m.kgrid2(i) = m.kgrid(i);
    for (int32_t i = 1; i <= m.nk; ++i) m.gk2(i) = m.gk(i);
    for (int32_t i = 1; i <= m.nl; ++i) m.gx2(i) = m.gx(i);
    m.ginik = GINI(m.nk, m.gk2.view(), m.kgrid2.view());
    m.ginieff = GINI(m.nl, m.gx2.view(), m.xgrid2.view());
    m.giniy = GINI(m.nk, m.gy.view(), m.ygrid.view());
}

} // namespace olgui
