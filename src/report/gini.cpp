/*
 * Measures inequality by summing trapezoids under the Lorenz curve in one pass, and applies this
 * to assets, effective labour and income after widening the single-precision grids to double.
 */
#include "report/gini.hpp"

#include <utility>
#include <vector>

namespace olgui {

double GINI(int32_t n, Vec<const double> f, Vec<const double> x) {
    double total = 0;
    for (int32_t i = 1; i <= n; ++i) total += f(i) * x(i);
    // Also returns before f(1) is read when n is 0, and keeps the divisions below from dividing by
    // 0.
    if (total == 0) return 0;
    double lprev = f(1) * x(1) / total;
    // g loses (L(i) + L(i-1)) * f(i) at each point, with L(0) = 0: masses 0.5 and 0.5 on values 0
    // and 1 give 1 - 0 - 0.5 = 0.5.
    double g = 1 - lprev * f(1);
    for (int32_t i = 2; i <= n; ++i) {
        const double li = f(i) * x(i) / total + lprev;
        g = g - (li + lprev) * f(i);
        lprev = li;
    }
    return g;
}

Inequality inequality_measures(const Grids& g, const Statistics& st) {
    // GINI takes doubles: copies of the single-precision grids, and of the
    // masses beside them.
    Array<double, 1> kgrid2({g.nk}), xgrid2({g.nl}), gk2({g.nk}), gx2({g.nl});
    for (int32_t i = 1; i <= g.nl; ++i) xgrid2(i) = g.xgrid(i);
    for (int32_t i = 1; i <= g.nk; ++i) kgrid2(i) = g.kgrid(i);
    for (int32_t i = 1; i <= g.nk; ++i) gk2(i) = st.gk(i);
    for (int32_t i = 1; i <= g.nl; ++i) gx2(i) = st.gx(i);
    Inequality q;
    q.ginik = GINI(g.nk, std::as_const(gk2).view(), std::as_const(kgrid2).view());
    q.ginieff = GINI(g.nl, std::as_const(gx2).view(), std::as_const(xgrid2).view());
    q.giniy = GINI(g.nk, st.gy.view(), g.ygrid.view());
    return q;
}

} // namespace olgui
