/*
 * Derives a period's prices, output and transfers from the guesses under a Cobb-Douglas
 * technology, the scenario deciding which are given instead.
 */
#include "equilibrium/price_rules.hpp"

#include "inputs/scenario.hpp"
#include "model/sizes.hpp"

#include <cmath>

namespace olgui {

PeriodPrices period_prices(const Parameters& p, const Guesses& g) {
    PeriodPrices m;
    if (prices_given(p.scen)) {
        m.r = p.r0;
        m.w = p.w0;
    } else {
        m.r = p.alp * std::pow(g.kbar, p.alp - 1) * std::pow(g.nbar, 1 - p.alp) - p.del;
        m.w = (1 - p.alp) * std::pow(g.kbar, p.alp) * std::pow(g.nbar, -p.alp);
    }
    m.y = std::pow(g.nbar, 1 - p.alp) * std::pow(g.kbar, p.alp);
    m.tau = g.tau;
    // The product is floating point before the division by nw, so (nr + nw) / nw is not truncated.
    m.wmin = spending_given(p.scen) ? g.wmin : (nr + nw) * (1 - g.tau) * p.varw * m.w * g.nbar / nw;
    m.pen = (nr + nw) * (1 - g.tau) * p.varb * m.w * g.nbar / nw;
    m.gtr = spending_given(p.scen) ? p.tr0 : p.vartr * m.y;
    return m;
}

} // namespace olgui
