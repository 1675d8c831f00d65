#include "equilibrium/aggregation.hpp"

#include "household/benefit.hpp"
#include "inputs/scenario.hpp"

#include <cmath>

namespace olgui {

Aggregates aggregate(const PeriodPolicies& m, const Guesses& used, const Distribution& d,
                     Statistics& st) {
    const Parameters& p = m.par;
    const Grids& g = m.grid;
    const PeriodPrices& pr = m.price;
    Aggregates a;

    double unemployed = 0;
    for (int32_t t = 1; t <= nw; ++t) unemployed += st.uage(t);
    a.urate = (nw + nr) * unemployed / nw;

    double employed = 0;
    for (int32_t j = 1; j <= g.nl; ++j) employed += st.gx(j);

    st.sdl = std::sqrt(st.sdl / employed);

    double hours = 0;
    for (int32_t t = 1; t <= nw; ++t) hours += st.lage(t);
    a.lnew = hours / employed;

    for (int32_t j = 1; j <= g.nl; ++j) st.gx(j) = st.gx(j) / employed;
    for (int32_t t = 1; t <= nw; ++t) st.lage(t) = (nw + nr) * st.lage(t) / (1 - st.uage(t));
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t e = 1; e <= ne; ++e)
            // An empty (age, state) cell has no hours rather than undefined ones.
            st.lages(t, e) = st.mages(t, e) == 0 ? 0 : st.lages(t, e) / st.mages(t, e);
    for (int32_t i = 1; i <= g.nk; ++i) st.gy(i) = (nw + nr) * st.gy(i) / nw;

    double assets = 0;
    for (int32_t t = 1; t <= nages; ++t) assets += st.kage(t);
    a.knew = capital_of_assets(assets, m.debt);
    a.nnew = 0;
    for (int32_t t = 1; t <= nw; ++t) a.nnew += st.effage(t);
    a.varcoefl = st.sdl / a.lnew;

    // Unemployment insurance, at this period's tax rate: in scenario 1 the
    // benefit rule is given and the spending follows; otherwise the spending
    // is given and the flat part follows.
    double sum = 0;
    if (!spending_given(p.scen)) {
        for (int32_t t = 1; t <= nw; ++t)
            for (int32_t i = 1; i <= g.nk; ++i)
                for (int32_t j = 1; j <= g.nl; ++j)
                    sum += (earnings_related_benefit(p, g, pr, j) + pr.wmin) * d.mass(i, j, 1, t);
        a.gexpui = sum;
        a.wmin = pr.wmin;
    } else {
        for (int32_t t = 1; t <= nw; ++t)
            for (int32_t i = 1; i <= g.nk; ++i)
                for (int32_t j = 1; j <= g.nl; ++j)
                    sum += earnings_related_benefit(p, g, pr, j) * d.mass(i, j, 1, t);
        double uage_sum = 0;
        for (int32_t t = 1; t <= nw; ++t) uage_sum += st.uage(t);
        a.gexpui = p.gexpui;
        a.wmin = (p.gexpui - sum) / uage_sum;
    }

    a.gexp = nr * pr.pen / (nw + nr) + a.gexpui + pr.gtr;
    // The tax base is the wage bill at the labour aggregate the guess moves to.
    const double nbar_next = damp * used.nbar + (1 - damp) * a.nnew;
    a.taunew = a.gexp / (nbar_next * pr.w);

    a.cagg = 0;
    for (int32_t t = 1; t <= nages; ++t) a.cagg += st.cage(t);
    return a;
}

} // namespace olgui
