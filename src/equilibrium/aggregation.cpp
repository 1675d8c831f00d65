#include "equilibrium/aggregation.hpp"

#include "equilibrium/statistics.hpp"
#include "toolbox/scenario.hpp"

#include <cmath>

namespace olgui {

void aggregate(ModelState& m) {
    constexpr int32_t ne = ModelState::ne, nw = ModelState::nw, nr = ModelState::nr;
    constexpr int32_t nages = ModelState::nages;

    double unemployed = 0;
    for (int32_t t = 1; t <= nw; ++t) unemployed += m.uage(t);
    m.urate = (nw + nr) * unemployed / nw;

    double employed = 0;
    for (int32_t j = 1; j <= m.nl; ++j) employed += m.gx(j);

    m.sdl = std::sqrt(m.sdl / employed);

    double hours = 0;
    for (int32_t t = 1; t <= nw; ++t) hours += m.lage(t);
    m.lnew = hours / employed;

    for (int32_t j = 1; j <= m.nl; ++j) m.gx(j) = m.gx(j) / employed;
    for (int32_t t = 1; t <= nw; ++t) m.lage(t) = (nw + nr) * m.lage(t) / (1 - m.uage(t));
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t e = 1; e <= ne; ++e)
            // An empty (age, state) cell has no hours rather than undefined ones.
            m.lages(t, e) = m.mages(t, e) == 0 ? 0 : m.lages(t, e) / m.mages(t, e);
    for (int32_t i = 1; i <= m.nk; ++i) m.gy(i) = (nw + nr) * m.gy(i) / nw;

    m.knew = 0;
    for (int32_t t = 1; t <= nages; ++t) m.knew += m.kage(t);
    m.nnew = 0;
    for (int32_t t = 1; t <= nw; ++t) m.nnew += m.effage(t);
    m.kq(m.q) = m.knew;
    m.varcoefl = m.sdl / m.lnew;

    m.kbar = m.damp * m.kbar + (1 - m.damp) * m.knew;
    m.nbar = m.damp * m.nbar + (1 - m.damp) * m.nnew;
    m.lbar = m.damp * m.lbar + (1 - m.damp) * m.lnew;

    // Unemployment insurance, at this iteration's tax rate: in scenario 1 the
    // benefit rule is given and the spending follows; otherwise the spending
    // is given and the flat part follows.
    double sum = 0;
    if (!spending_given(m.scen)) {
        for (int32_t t = 1; t <= nw; ++t)
            for (int32_t i = 1; i <= m.nk; ++i)
                for (int32_t j = 1; j <= m.nl; ++j)
                    sum += (earnings_related_benefit(m, j) + m.wmin) * m.dist(i, j, 1, t);
        m.gexpui = sum;
    } else {
        for (int32_t t = 1; t <= nw; ++t)
            for (int32_t i = 1; i <= m.nk; ++i)
                for (int32_t j = 1; j <= m.nl; ++j)
                    sum += earnings_related_benefit(m, j) * m.dist(i, j, 1, t);
        double uage_sum = 0;
        for (int32_t t = 1; t <= nw; ++t) uage_sum += m.uage(t);
        m.wmin = (m.gexpui - sum) / uage_sum;
    }

    m.gexp = nr * m.pen / (nw + nr) + m.gexpui + m.gtr;
    m.taunew = m.gexp / (m.nbar * m.w);
    m.tau = m.damp * m.tau + (1 - m.damp) * m.taunew;

    m.cagg = 0;
    for (int32_t t = 1; t <= nages; ++t) m.cagg += m.cage(t);
}

} // namespace olgui
