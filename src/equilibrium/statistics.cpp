#include "equilibrium/statistics.hpp"

#include "equilibrium/placement.hpp"

#include <cmath>

namespace olgui {

void reset_statistics(ModelState& m) {
    m.welfare = 0;
    m.sdl = 0;
    for (auto* a : {&m.gk, &m.gx, &m.gy, &m.cage, &m.kage, &m.effage, &m.lage, &m.uage}) a->fill(0);
    m.lages.fill(0);
    m.mages.fill(0);
}

void newborn_welfare(ModelState& m) {
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        m.welfare = m.welfare + m.v(1, 1, ie, 1) * m.dist(1, 1, ie, 1);
}

void newborn_welfare_parts(ModelState& m) {
    // Weighted as the welfare is; a newborn cell without mass reaches
    // nothing, so an undefined part there does not count.
    m.welfare_consumption = 0;
    m.welfare_leisure = 0;
    m.welfare_discounted_mass = 0;
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie) {
        const double mass = m.dist(1, 1, ie, 1);
        if (mass == 0) continue;
        m.welfare_consumption = m.welfare_consumption + m.vcons[ie] * mass;
        m.welfare_leisure = m.welfare_leisure + (m.v(1, 1, ie, 1) - m.vcons[ie]) * mass;
        m.welfare_discounted_mass = m.welfare_discounted_mass + m.vmass[ie] * mass;
    }
}

namespace {

// The net labour income of a working cell whose hours are n: for the
// unemployed, their benefit.
double net_income(const ModelState& m, int32_t il, int32_t ie, int32_t it, double n) {
    return ie == 1 ? earnings_related_benefit(m, il) + m.wmin
                   : (1 - m.tau) * m.w * double(m.ef(it)) * double(m.prod(ie)) * n;
}

} // namespace

bool adds_nothing(const ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it) {
    if (m.dist(ia, il, ie, it) != 0) return false;
    // Everything a cell adds anywhere is its mass times some value: exactly
    // zero when that value is finite, as no sum ever holds a negative zero.
    const double n = m.lopt(ia, il, ie, it);
    const double z = m.copt(ia, il, ie, it);
    if (it > ModelState::nw) return std::isfinite(z);
    return std::isfinite(n) && std::isfinite(z) && std::isfinite(net_income(m, il, ie, it, n));
}

void cell_statistics(ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it) {
    const double mass = m.dist(ia, il, ie, it);
    const double n = m.lopt(ia, il, ie, it);
    const double z = m.copt(ia, il, ie, it);
    const double k = m.kgrid(ia);
    const bool working = it <= ModelState::nw;
    const double x = working ? effective_labour(m, ie, it, n) : 0;
    if (working) {
        m.mages(it, ie) += mass;
        const double dev = n - m.lbar;
        m.sdl += dev * dev * mass;
        const double y = net_income(m, il, ie, it, n);
        spread(place_on_ygrid(m, y), mass, [&](int32_t i, double q) { m.gy(i) += q; });
    }
    m.cage(it) += z * mass;
    m.gk(ia) += mass;
    m.kage(it) += k * mass;
    if (working) {
        m.effage(it) += x * mass;
        if (ie > 1) {
            m.lage(it) += n * mass;
            m.lages(it, ie) += n * mass;
        }
        if (ie == 1)
            m.uage(it) += mass;
        else
            spread(place_on_xgrid(m, x), mass, [&](int32_t i, double q) { m.gx(i) += q; });
    }
}

} // namespace olgui
