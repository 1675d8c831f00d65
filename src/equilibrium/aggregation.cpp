#include "equilibrium/aggregation.hpp"

#include "household/benefit.hpp"
#include "inputs/scenario.hpp"

#include <cmath>

namespace olgui {

PeriodSums period_sums(const PeriodPolicies& m, const Distribution& d, const Statistics& st) {
    const Parameters& p = m.par;
    const Grids& g = m.grid;
    const PeriodPrices& pr = m.price;
    PeriodSums s;
    for (int32_t t = 1; t <= nw; ++t) s.unemployed += st.uage(t);
    for (int32_t j = 1; j <= g.nl; ++j) s.employed += st.gx(j);
    for (int32_t t = 1; t <= nw; ++t) s.hours += st.lage(t);
    for (int32_t t = 1; t <= nages; ++t) s.capital += st.kage(t);
    for (int32_t t = 1; t <= nw; ++t) s.labour += st.effage(t);
    // In scenario 1 the benefit rule is given and the spending follows;
    // otherwise the spending is given and the flat part follows.
    const bool flat_given = !spending_given(p.scen);
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t i = 1; i <= g.nk; ++i)
            for (int32_t j = 1; j <= g.nl; ++j)
                s.insurance += (flat_given ? earnings_related_benefit(p, g, pr, j) + pr.wmin
                                           : earnings_related_benefit(p, g, pr, j)) *
                               d.mass(i, j, 1, t);
    return s;
}

Aggregates implied_aggregates(const PeriodPolicies& m, const Guesses& used, const PeriodSums& s) {
    const Parameters& p = m.par;
    const PeriodPrices& pr = m.price;
    Aggregates a;
    a.lnew = s.hours / s.employed;
    a.knew = capital_of_assets(s.capital, m.debt);
    a.nnew = s.labour;
    // Unemployment insurance, at this period's tax rate.
    if (!spending_given(p.scen)) {
        a.gexpui = s.insurance;
        a.wmin = pr.wmin;
        a.benefits = s.insurance;
    } else {
        a.gexpui = p.gexpui;
        a.wmin = (p.gexpui - s.insurance) / s.unemployed;
        a.benefits = s.insurance + pr.wmin * s.unemployed;
    }
    a.gexp = nr * pr.pen / (nw + nr) + a.gexpui + pr.gtr;
    // The tax base is the wage bill at the labour aggregate the guess moves to.
    const double nbar_next = damp * used.nbar + (1 - damp) * a.nnew;
    a.taunew = a.gexp / (nbar_next * pr.w);
    a.taxes = pr.tau * pr.w * a.nnew;
    return a;
}

Aggregates aggregate(const PeriodPolicies& m, const Guesses& used, const Distribution& d,
                     Statistics& st) {
    const Grids& g = m.grid;
    const PeriodSums sums = period_sums(m, d, st);
    Aggregates a = implied_aggregates(m, used, sums);
    a.urate = (nw + nr) * sums.unemployed / nw;

    st.sdl = std::sqrt(st.sdl / sums.employed);
    for (int32_t j = 1; j <= g.nl; ++j) st.gx(j) = st.gx(j) / sums.employed;
    for (int32_t t = 1; t <= nw; ++t) st.lage(t) = (nw + nr) * st.lage(t) / (1 - st.uage(t));
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t e = 1; e <= ne; ++e)
            // An empty (age, state) cell has no hours rather than undefined ones.
            st.lages(t, e) = st.mages(t, e) == 0 ? 0 : st.lages(t, e) / st.mages(t, e);
    for (int32_t i = 1; i <= g.nk; ++i) st.gy(i) = (nw + nr) * st.gy(i) / nw;
    a.varcoefl = st.sdl / a.lnew;

    for (int32_t t = 1; t <= nages; ++t) a.cagg += st.cage(t);
    return a;
}

} // namespace olgui
