#include "household/foc.hpp"

#include "household/preferences.hpp"
#include "toolbox/grid_split.hpp"
#include "toolbox/integer_power.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace olgui {

namespace {

// Effective labour x on xgrid: at or beyond the bounds xmin and xmax all
// on the end point; a count capped at nl in between, so that an x between
// a last point stored below xmax and xmax takes om slightly above 1.
constexpr GridEnds labour_ends{true, EndRule::point, EndRule::split};

// Assets on kgrid: no bounds, the split of the end interval beyond either
// end (linear extrapolation, om above 1 past the last point).
constexpr GridEnds asset_ends{false, EndRule::split, EndRule::split};

using XPlace = GridSplit<double>;

// kgrid at the asset choice of a cell.
inline double knext(const ModelState& m, int32_t ia, int32_t il, int32_t it) {
    return double(m.kgrid(m.kopt(ia, il, 1, it)));
}

// Consumption and next assets of the unemployed at age it + 1, whose assets
// are exactly kgrid(ja).
inline void first_spell_age(const ModelState& m, const XPlace& xp, int32_t ja, int32_t a,
                            double& chat, double& khat) {
    if (xp.single) {
        chat = double(m.copt(ja, xp.hi, 1, a));
        khat = knext(m, ja, xp.hi, a);
    } else {
        const int32_t u = xp.hi;
        const double om = xp.om;
        chat = om * double(m.copt(ja, u, 1, a)) + (1 - om) * double(m.copt(ja, u - 1, 1, a));
        khat = om * knext(m, ja, u, a) + (1 - om) * knext(m, ja, u - 1, a);
    }
}

// Consumption and next assets of the unemployed at a later age a, from
// assets khat interpolated on both grids.
inline void later_spell_age(const ModelState& m, const GridLine<float>& kline, const XPlace& xp,
                            int32_t a, double& chat, double& khat) {
    const XPlace kp = split_on_grid<asset_ends>(kline, khat);
    const int32_t uk = kp.hi;
    const double omk = kp.om;
    if (xp.single) {
        const int32_t p = xp.hi;
        chat = omk * double(m.copt(uk, p, 1, a)) + (1 - omk) * double(m.copt(uk - 1, p, 1, a));
        khat = omk * knext(m, uk, p, a) + (1 - omk) * knext(m, uk - 1, p, a);
    } else {
        const int32_t u = xp.hi;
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
        // Counted by full scans.
        const GridLine<float> xline(m.xgrid.view(), m.xmin, m.xmax, m.xstep, false);
        const GridLine<float> kline(m.kgrid.view(), m.kmin, m.kmax, m.kstep, false);
        const XPlace xp = split_on_grid<labour_ends>(xline, x);
        double chat, khat;
        first_spell_age(m, xp, ja, it + 1, chat, khat);
        R = R -
            (1 - m.tau) * UC(m, chat) * double(m.trans(ie, 1)) * m.b * m.theta * m.w * prod * ef;
        for (int32_t a = it + 2; a <= m.nw; ++a) {
            const XPlace xa = split_on_grid<labour_ends>(xline, x);
            later_spell_age(m, kline, xa, a, chat, khat);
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
      xline_(m.xgrid.view(), m.xmin, m.xmax, m.xstep, fast_counts),
      kline_(m.kgrid.view(), m.kmin, m.kmax, m.kstep, fast_counts) {}

namespace {

// A closed set [lo, hi] of doubles holding every value an expression takes
// while its inputs range over their sets. Rounding to nearest is monotone
// in each operand, so the ends follow from the ends of the operands.
struct Range {
    double lo, hi;
    Range(double v) : lo(v), hi(v) {}
    Range(double a, double b) : lo(a), hi(b) {}
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

inline Range operator+(Range a, Range b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
inline Range operator-(Range a, Range b) {
    return {a.lo - b.hi, a.hi - b.lo};
}

inline Range corners(double p, double q, double r, double s) {
    if (std::isnan(p) || std::isnan(q) || std::isnan(r) || std::isnan(s)) return {nan, nan};
    return {std::min(std::min(p, q), std::min(r, s)), std::max(std::max(p, q), std::max(r, s))};
}
inline Range operator*(Range a, Range b) {
    return corners(a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi);
}
inline Range operator/(Range a, Range b) {
    if (!(b.lo > 0 || b.hi < 0)) return {nan, nan};
    return corners(a.lo / b.lo, a.lo / b.hi, a.hi / b.lo, a.hi / b.hi);
}

inline bool is_point(Range a) {
    return std::bit_cast<uint64_t>(a.lo) == std::bit_cast<uint64_t>(a.hi) && !std::isnan(a.lo);
}

// The operations whose outcome is not monotone, or not an interval: they
// are evaluated only on single values. `unsure` is raised when a range
// does not decide them.
inline double real_power(double a, double y, bool&) {
    return std::pow(a, y);
}
inline Range real_power(Range a, double y, bool& unsure) {
    if (!is_point(a)) {
        unsure = true;
        return {nan, nan};
    }
    return std::pow(a.lo, y);
}

// The tests of a placement on a grid, for ranges; split_on_grid finds
// them beside its own for doubles.
inline bool at_or_below(Range a, double b, bool& unsure) {
    if (a.hi <= b) return true;
    if (a.lo > b) return false;
    unsure = true;
    return false;
}

inline bool at_or_above(Range a, double b, bool& unsure) {
    if (a.lo >= b) return true;
    if (a.hi < b) return false;
    unsure = true;
    return false;
}

template <class T>
inline int32_t points_not_above(const GridCounter<T>& counter, Range x, bool& unsure) {
    const int32_t c = counter(x.lo);
    if (counter(x.hi) != c) unsure = true;
    return c;
}

} // namespace

template <class N> N HoursCondition::evaluate(N l, bool& unsure) const {
    const ModelState& m = m_;
    const int32_t it = t_.it, ie = t_.ie, ja = ja_;
    const double prod = m.prod(ie), ef = m.ef(it);
    const N c0 = base_ + t_.pay * l - kn_;
    N R = m.gam0 * real_power(1 - l, -m.gam1, unsure) -
          (1 - m.tau) * real_power(c0, -m.s, unsure) * m.w * prod * ef;
    if (it >= m.nw) return R;

    // Where the effective labour supplied now falls on xgrid.
    const N x = t_.pe * l;
    const GridSplit<N> xp = split_on_grid<labour_ends>(xline_, x, unsure);
    const bool single = xp.single;
    const int32_t u = xp.hi;
    const N om = xp.om;
    if (unsure) return R;

    // The state-1 policies at the upper and lower effective-labour points,
    // age by age: p[i] is the element (i, point) of the age's slice.
    const std::ptrdiff_t next_age = m.copt.view().stride(3);
    const float* cu = &m.copt(1, u, 1, it + 1) - 1;
    const float* cd = single ? cu : &m.copt(1, u - 1, 1, it + 1) - 1;
    const int32_t* ku = &m.kopt(1, u, 1, it + 1) - 1;
    const int32_t* kd = single ? ku : &m.kopt(1, u - 1, 1, it + 1) - 1;
    const float* kg = m.kgrid.data() - 1;

    // The unemployed at age it + 1, whose assets are exactly kgrid(ja).
    N chat = 0.0, khat = 0.0;
    if (single) {
        chat = double(cu[ja]);
        khat = double(kg[ku[ja]]);
    } else {
        chat = om * double(cu[ja]) + (1 - om) * double(cd[ja]);
        khat = om * double(kg[ku[ja]]) + (1 - om) * double(kg[kd[ja]]);
    }
    R = R - (1 - m.tau) * real_power(chat, -m.s, unsure) * t_.t1 * m.b * m.theta * m.w * prod * ef;

    // Later ages of the spell, from assets interpolated on both grids.
    for (int32_t a = it + 2; a <= m.nw; ++a) {
        cu += next_age;
        cd += next_age;
        ku += next_age;
        kd += next_age;
        const GridSplit<N> kp = split_on_grid<asset_ends>(kline_, khat, unsure);
        if (unsure) return R;
        const int32_t uk = kp.hi;
        const N omk = kp.om;
        if (single) {
            chat = omk * double(cu[uk]) + (1 - omk) * double(cu[uk - 1]);
            khat = omk * double(kg[ku[uk]]) + (1 - omk) * double(kg[ku[uk - 1]]);
        } else {
            chat = (1 - om) * (1 - omk) * double(cd[uk - 1]) + om * (1 - omk) * double(cu[uk - 1]) +
                   om * omk * double(cu[uk]) + (1 - om) * omk * double(cd[uk]);
            khat = (1 - om) * (1 - omk) * double(kg[kd[uk - 1]]) +
                   om * (1 - omk) * double(kg[ku[uk - 1]]) + om * omk * double(kg[ku[uk]]) +
                   (1 - om) * omk * double(kg[kd[uk]]);
        }
        R = R - (1 - m.tau) * real_power(chat, -m.s, unsure) * t_.bpow[a] * t_.spell[a] * m.theta *
                    m.w * prod * ef;
    }
    return R;
}

double HoursCondition::operator()(double l) const {
    bool unsure = false;
    return evaluate(l, unsure);
}

bool HoursCondition::constant_on(double lo, double hi, double& value) const {
    bool unsure = false;
    const Range r = evaluate(Range(lo, hi), unsure);
    if (unsure || !is_point(r)) return false;
    value = r.lo;
    return true;
}

} // namespace olgui
