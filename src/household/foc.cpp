#include "household/foc.hpp"

#include "household/preferences.hpp"
#include "toolbox/grid_count.hpp"
#include "toolbox/integer_power.hpp"

namespace olgui {

namespace {

// Position of effective labour x on xgrid: one point, or the upper point u
// of a two-point split with its share om. Beyond the last stored point the
// count stops at nl, so om can slightly exceed 1 there.
struct XPlace {
    bool single;
    int32_t p; // the single point, or u
    double om;
};

XPlace place_x(const ModelState& m, double x, bool fast) {
    if (x <= m.xmin) return {true, 1, 0};
    if (x >= m.xmax) return {true, m.nl, 0};
    const auto grid = m.xgrid.view();
    int32_t u =
        1 + (fast ? count_not_above(grid, x, m.xmin, m.xstep) : count_not_above_scan(grid, x));
    if (u > m.nl) u = m.nl;
    return {false, u, (x - double(m.xgrid(u - 1))) / m.xstep};
}

// Upper point uk of assets khat on kgrid (2..nk) and its share omk, which
// extrapolates beyond the last point.
void place_k(const ModelState& m, double khat, bool fast, int32_t& uk, double& omk) {
    const auto grid = m.kgrid.view();
    uk = 1 +
         (fast ? count_not_above(grid, khat, m.kmin, m.kstep) : count_not_above_scan(grid, khat));
    if (uk < 2) uk = 2;
    if (uk > m.nk) uk = m.nk;
    omk = (khat - double(m.kgrid(uk - 1))) / m.kstep;
}

// kgrid at the asset choice of a cell.
inline double knext(const ModelState& m, int32_t ia, int32_t il, int32_t it) {
    return double(m.kgrid(m.kopt(ia, il, 1, it)));
}

// Consumption and next assets of the unemployed at age it + 1, whose assets
// are exactly kgrid(ja).
inline void first_spell_age(const ModelState& m, const XPlace& xp, int32_t ja, int32_t a,
                            double& chat, double& khat) {
    if (xp.single) {
        chat = double(m.copt(ja, xp.p, 1, a));
        khat = knext(m, ja, xp.p, a);
    } else {
        const int32_t u = xp.p;
        const double om = xp.om;
        chat = om * double(m.copt(ja, u, 1, a)) + (1 - om) * double(m.copt(ja, u - 1, 1, a));
        khat = om * knext(m, ja, u, a) + (1 - om) * knext(m, ja, u - 1, a);
    }
}

// Consumption and next assets of the unemployed at a later age a, from
// assets khat interpolated on both grids.
inline void later_spell_age(const ModelState& m, const XPlace& xp, int32_t a, bool fast,
                            double& chat, double& khat) {
    int32_t uk;
    double omk;
    place_k(m, khat, fast, uk, omk);
    if (xp.single) {
        const int32_t p = xp.p;
        chat = omk * double(m.copt(uk, p, 1, a)) + (1 - omk) * double(m.copt(uk - 1, p, 1, a));
        khat = omk * knext(m, uk, p, a) + (1 - omk) * knext(m, uk - 1, p, a);
    } else {
        const int32_t u = xp.p;
        const double om = xp.om;
        chat = (1 - om) * (1 - omk) * double(m.copt(uk - 1, u - 1, 1, a)) +
               om * (1 - omk) * double(m.copt(uk - 1, u, 1, a)) +
               om * omk * double(m.copt(uk, u, 1, a)) +
               (1 - om) * omk * double(m.copt(uk, u - 1, 1, a));
        khat = (1 - om) * (1 - omk) * knext(m, uk - 1, u - 1, a) +
               om * (1 - omk) * knext(m, uk - 1, u, a) + om * omk * knext(m, uk, u, a) +
               (1 - om) * omk * knext(m, uk, u - 1, a);
    }
}

} // namespace

double FOC(const ModelState& m, const Cell& cell, double l) {
    const int32_t it = cell.it, ie = cell.ie, ja = cell.ja;
    const double prod = m.prod(ie), ef = m.ef(it);
    const double c0 = (1 + m.r) * cell.k + m.gtr + (1 - m.tau) * m.w * prod * ef * l - cell.kn;
    double R = UL(m, l) - (1 - m.tau) * UC(m, c0) * m.w * prod * ef;
    const double x = prod * ef * l;
    if (it < m.nw) {
        const XPlace xp = place_x(m, x, false);
        double chat, khat;
        first_spell_age(m, xp, ja, it + 1, chat, khat);
        R = R -
            (1 - m.tau) * UC(m, chat) * double(m.trans(ie, 1)) * m.b * m.theta * m.w * prod * ef;
        for (int32_t a = it + 2; a <= m.nw; ++a) {
            const XPlace xa = place_x(m, x, false);
            later_spell_age(m, xa, a, false, chat, khat);
            const float p = integer_power(m.trans(1, 1), a - it - 1) * m.trans(ie, 1);
            R = R - (1 - m.tau) * UC(m, chat) * integer_power(m.b, a - it) * double(p) * m.theta *
                        m.w * prod * ef;
        }
    }
    return R;
}

FocAgeTerms::FocAgeTerms(const ModelState& m, int32_t it_, int32_t ie_) : it(it_), ie(ie_) {
    const double prod = m.prod(ie), ef = m.ef(it);
    pe = prod * ef;
    pay = (1 - m.tau) * m.w * prod * ef;
    t1 = m.trans(ie, 1);
    for (int32_t a = it + 2; a <= m.nw; ++a) {
        bpow[a] = integer_power(m.b, a - it);
        spell[a] = double(integer_power(m.trans(1, 1), a - it - 1) * m.trans(ie, 1));
    }
}

HoursCondition::HoursCondition(const ModelState& m, const FocAgeTerms& terms, const Cell& cell,
                               bool fast_counts)
    : m_(m), t_(terms), ja_(cell.ja), base_((1 + m.r) * cell.k + m.gtr), kn_(cell.kn),
      fast_(fast_counts) {}

double HoursCondition::operator()(double l) const {
    const ModelState& m = m_;
    const int32_t it = t_.it, ie = t_.ie;
    const double prod = m.prod(ie), ef = m.ef(it);
    const double c0 = base_ + t_.pay * l - kn_;
    double R = UL(m, l) - (1 - m.tau) * UC(m, c0) * m.w * prod * ef;
    if (it < m.nw) {
        const double x = t_.pe * l;
        const XPlace xp = place_x(m, x, fast_);
        double chat, khat;
        first_spell_age(m, xp, ja_, it + 1, chat, khat);
        R = R - (1 - m.tau) * UC(m, chat) * t_.t1 * m.b * m.theta * m.w * prod * ef;
        for (int32_t a = it + 2; a <= m.nw; ++a) {
            later_spell_age(m, xp, a, fast_, chat, khat);
            R = R -
                (1 - m.tau) * UC(m, chat) * t_.bpow[a] * t_.spell[a] * m.theta * m.w * prod * ef;
        }
    }
    return R;
}

} // namespace olgui
