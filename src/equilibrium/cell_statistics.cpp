#include "equilibrium/cell_statistics.hpp"

#include "equilibrium/placement.hpp"
#include "household/benefit.hpp"

#include <cmath>

namespace olgui {

void newborn_welfare(const HouseholdSolution& sol, const Distribution& d, Statistics& stats) {
    for (int32_t ie = 1; ie <= ne; ++ie)
        stats.welfare = stats.welfare + sol.v(1, 1, ie, 1) * d.mass(1, 1, ie, 1);
}

WelfareSplit newborn_welfare_parts(const std::array<double, ne + 1>& vcons,
                                   const std::array<double, ne + 1>& vmass,
                                   const HouseholdSolution& sol, const Distribution& d) {
    // Weighted as the welfare is; a newborn cell without mass reaches
    // nothing, so an undefined part there does not count.
    WelfareSplit w;
    w.vcons = vcons;
    w.vmass = vmass;
    for (int32_t ie = 1; ie <= ne; ++ie) {
        const double mass = d.mass(1, 1, ie, 1);
        if (mass == 0) continue;
        w.consumption = w.consumption + vcons[ie] * mass;
        w.leisure = w.leisure + (sol.v(1, 1, ie, 1) - vcons[ie]) * mass;
        w.discounted_mass = w.discounted_mass + vmass[ie] * mass;
    }
    return w;
}

namespace {

// The net labour income of a working cell whose hours are n: for the
// unemployed, their benefit.
double net_income(const PeriodPolicies& m, int32_t il, int32_t ie, int32_t it, double n) {
    const PeriodPrices& pr = m.price;
    return ie == 1 ? earnings_related_benefit(m.par, m.grid, pr, il) + pr.wmin
                   : (1 - pr.tau) * pr.w * double(m.grid.ef(it)) * double(m.grid.prod(ie)) * n;
}

} // namespace

bool adds_nothing(const PeriodPolicies& m, const Distribution& d, int32_t ia, int32_t il,
                  int32_t ie, int32_t it) {
    if (d.mass(ia, il, ie, it) != 0) return false;
    // Everything a cell adds anywhere is its mass times some value: exactly
    // zero when that value is finite, as no sum ever holds a negative zero.
    const double n = m.sol.lopt(ia, il, ie, it);
    const double z = m.sol.copt(ia, il, ie, it);
    if (it > nw) return std::isfinite(z);
    return std::isfinite(n) && std::isfinite(z) && std::isfinite(net_income(m, il, ie, it, n));
}

void cell_statistics(const PeriodPolicies& m, const Distribution& d, Statistics& st, int32_t ia,
                     int32_t il, int32_t ie, int32_t it) {
    const Grids& g = m.grid;
    const bool fast = m.settings.fast_counts;
    const double mass = d.mass(ia, il, ie, it);
    const double n = m.sol.lopt(ia, il, ie, it);
    const double z = m.sol.copt(ia, il, ie, it);
    const double k = g.kgrid(ia);
    const bool working = it <= nw;
    const double x = working ? effective_labour(g, ie, it, n) : 0;
    if (working) {
        st.mages(it, ie) += mass;
        const double dev = n - m.lbar;
        st.sdl += dev * dev * mass;
        const double y = net_income(m, il, ie, it, n);
        spread(place_on_ygrid(g, fast, y), mass, [&](int32_t i, double q) { st.gy(i) += q; });
    }
    st.cage(it) += z * mass;
    st.gk(ia) += mass;
    st.kage(it) += k * mass;
    if (working) {
        st.effage(it) += x * mass;
        if (ie > 1) {
            st.lage(it) += n * mass;
            st.lages(it, ie) += n * mass;
        }
        if (ie == 1)
            st.uage(it) += mass;
        else
            spread(place_on_xgrid(g, fast, x), mass, [&](int32_t i, double q) { st.gx(i) += q; });
    }
}

} // namespace olgui
