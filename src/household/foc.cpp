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

// The unemployed households' choices at age a, as the household that
// reaches that age in a spell finds them: s is the solution of its period.
struct SpellAge {
    const Grids& g;
    const HouseholdSolution& s;
    int32_t a;

    double c(int32_t ia, int32_t il) const { return double(s.copt(ia, il, 1, a)); }
    // kgrid at the asset choice of a cell.
    double knext(int32_t ia, int32_t il) const { return double(g.kgrid(s.kopt(ia, il, 1, a))); }
};

// Consumption and next assets of the unemployed at age it + 1, whose assets
// are exactly kgrid(ja).
inline void first_spell_age(const SpellAge& m, const XPlace& xp, int32_t ja, double& chat,
                            double& khat) {
    if (xp.single) {
        chat = m.c(ja, xp.hi);
        khat = m.knext(ja, xp.hi);
    } else {
        const int32_t u = xp.hi;
        const double om = xp.om;
        chat = om * m.c(ja, u) + (1 - om) * m.c(ja, u - 1);
        khat = om * m.knext(ja, u) + (1 - om) * m.knext(ja, u - 1);
    }
}

// Consumption and next assets of the unemployed at a later age, from
// assets khat interpolated on both grids.
inline void later_spell_age(const SpellAge& m, const GridLine<float>& kline, const XPlace& xp,
                            double& chat, double& khat) {
    const XPlace kp = split_on_grid<asset_ends>(kline, khat);
    const int32_t uk = kp.hi;
    const double omk = kp.om;
    if (xp.single) {
        const int32_t p = xp.hi;
        chat = omk * m.c(uk, p) + (1 - omk) * m.c(uk - 1, p);
        khat = omk * m.knext(uk, p) + (1 - omk) * m.knext(uk - 1, p);
    } else {
        const int32_t u = xp.hi;
        const double om = xp.om;
        chat = (1 - om) * (1 - omk) * m.c(uk - 1, u - 1) + om * (1 - omk) * m.c(uk - 1, u) +
               om * omk * m.c(uk, u) + (1 - om) * omk * m.c(uk, u - 1);
        khat = (1 - om) * (1 - omk) * m.knext(uk - 1, u - 1) + om * (1 - omk) * m.knext(uk - 1, u) +
               om * omk * m.knext(uk, u) + (1 - om) * omk * m.knext(uk, u - 1);
    }
}

} // namespace

double FOC(const PeriodProblem& m, const Cell& cell, double l) {
    const Parameters& p = m.par;
    const Grids& g = m.grid;
    const PeriodPrices& pr = m.price;
    const int32_t it = cell.it, ie = cell.ie, ja = cell.ja;
    const double prod = g.prod(ie), ef = g.ef(it);
    const double c0 = (1 + pr.r) * cell.k + pr.gtr + cell.transfer +
                      (1 - pr.tau) * pr.w * prod * ef * l - cell.kn;
    double R = UL(p, l) - (1 - pr.tau) * UC(p, c0) * pr.w * prod * ef;
    const double x = prod * ef * l;
    if (it < nw) {
        // Counted by full scans.
        const GridLine<float> xline(g.xgrid.view(), g.xmin, g.xmax, g.xstep, false);
        const GridLine<float> kline(g.kgrid.view(), g.kmin, p.kmax, g.kstep, false);
        const XPlace xp = split_on_grid<labour_ends>(xline, x);
        double chat, khat;
        first_spell_age({g, m.later.at(1), it + 1}, xp, ja, chat, khat);
        R = R -
            (1 - pr.tau) * UC(p, chat) * double(g.trans(ie, 1)) * p.b * p.theta * pr.w * prod * ef;
        for (int32_t a = it + 2; a <= nw; ++a) {
            const XPlace xa = split_on_grid<labour_ends>(xline, x);
            later_spell_age({g, m.later.at(a - it), a}, kline, xa, chat, khat);
            const float q = integer_power(g.trans(1, 1), a - it - 1) * g.trans(ie, 1);
            R = R - (1 - pr.tau) * UC(p, chat) * integer_power(p.b, a - it) * double(q) * p.theta *
                        pr.w * prod * ef;
        }
    }
    return R;
}

FocAgeTerms::FocAgeTerms(const PeriodProblem& m, int32_t it_, int32_t ie_) : it(it_), ie(ie_) {
    const Grids& g = m.grid;
    const PeriodPrices& pr = m.price;
    const double prod = g.prod(ie), ef = g.ef(it);
    pe = prod * ef;
    pay = (1 - pr.tau) * pr.w * prod * ef;
    t1 = g.trans(ie, 1);
    for (int32_t a = it + 2; a <= nw; ++a) {
        bpow[a] = integer_power(m.par.b, a - it);
        spell[a] = double(integer_power(g.trans(1, 1), a - it - 1) * g.trans(ie, 1));
    }
}

HoursCondition::HoursCondition(const PeriodProblem& m, const FocAgeTerms& terms, const Cell& cell,
                               bool fast_counts)
    : m_(m), t_(terms), ja_(cell.ja), base_((1 + m.price.r) * cell.k + m.price.gtr + cell.transfer),
      kn_(cell.kn),
      xline_(m.grid.xgrid.view(), m.grid.xmin, m.grid.xmax, m.grid.xstep, fast_counts),
      kline_(m.grid.kgrid.view(), m.grid.kmin, m.par.kmax, m.grid.kstep, fast_counts) {}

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
    const Grids& g = m_.grid;
    const Later& later = m_.later;
    // In locals: the calls of pow may write memory for all the compiler
    // knows, and would make it load them anew after every call.
    const double s = m_.par.s, gam0 = m_.par.gam0, gam1 = m_.par.gam1;
    const double b = m_.par.b, theta = m_.par.theta;
    const double tau = m_.price.tau, w = m_.price.w;
    const int32_t it = t_.it, ie = t_.ie, ja = ja_;
    const double prod = g.prod(ie), ef = g.ef(it);
    const N c0 = base_ + t_.pay * l - kn_;
    N R = gam0 * real_power(1 - l, -gam1, unsure) -
          (1 - tau) * real_power(c0, -s, unsure) * w * prod * ef;
    if (it >= nw) return R;

    // Where the effective labour supplied now falls on xgrid.
    const N x = t_.pe * l;
    const GridSplit<N> xp = split_on_grid<labour_ends>(xline_, x, unsure);
    const bool single = xp.single;
    const int32_t u = xp.hi;
    const N om = xp.om;
    if (unsure) return R;

    // The state-1 policies at the upper and lower effective-labour points,
    // age by age, each age from the solution of its period: the arrays of
    // all periods have one shape, and the elements (i, point) of an age's
    // slice are at (ou + i) and (od + i) of each.
    const View<const float, 4> shape = later.at(1).copt.view();
    const std::ptrdiff_t next_age = shape.stride(3);
    std::ptrdiff_t ou = shape.offset({1, u, 1, it + 1}) - 1;
    std::ptrdiff_t od = single ? ou : shape.offset({1, u - 1, 1, it + 1}) - 1;
    const float* kg = g.kgrid.data() - 1;
    const float* c = later.copt_data(1);
    const int32_t* k = later.kopt_data(1);
    const float* cu = c + ou;
    const float* cd = c + od;
    const int32_t* ku = k + ou;
    const int32_t* kd = k + od;

    // The unemployed at age it + 1, whose assets are exactly kgrid(ja).
    N chat = 0.0, khat = 0.0;
    if (single) {
        chat = double(cu[ja]);
        khat = double(kg[ku[ja]]);
    } else {
        chat = om * double(cu[ja]) + (1 - om) * double(cd[ja]);
        khat = om * double(kg[ku[ja]]) + (1 - om) * double(kg[kd[ja]]);
    }
    R = R - (1 - tau) * real_power(chat, -s, unsure) * t_.t1 * b * theta * w * prod * ef;

    // Later ages of the spell, from assets interpolated on both grids.
    for (int32_t a = it + 2; a <= nw; ++a) {
        ou += next_age;
        od += next_age;
        cu = later.copt_data(a - it) + ou;
        cd = later.copt_data(a - it) + od;
        ku = later.kopt_data(a - it) + ou;
        kd = later.kopt_data(a - it) + od;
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
        R = R - (1 - tau) * real_power(chat, -s, unsure) * t_.bpow[a] * t_.spell[a] * theta * w *
                    prod * ef;
    }
    return R;
}

double HoursCondition::continuous(double l) const {
    const Grids& g = m_.grid;
    const Later& later = m_.later;
    const double s = m_.par.s, gam0 = m_.par.gam0, gam1 = m_.par.gam1;
    const double b = m_.par.b, theta = m_.par.theta;
    const double tau = m_.price.tau, w = m_.price.w;
    const int32_t it = t_.it, ie = t_.ie;
    const double prod = g.prod(ie), ef = g.ef(it);
    const double c0 = base_ + t_.pay * l - kn_;
    double R = gam0 * std::pow(1 - l, -gam1) - (1 - tau) * std::pow(c0, -s) * w * prod * ef;
    if (it >= nw) return R;

    const XPlace xp = split_on_grid<labour_ends>(xline_, t_.pe * l);
    const int32_t u = xp.hi;
    const int32_t d = xp.single ? u : u - 1;
    const double om = xp.single ? 1 : xp.om;
    // The arrays of all periods have one shape: the elements (i, point) of
    // an age's slice are at (od + i) and (ou + i) of each, one-based in i.
    const View<const float, 4> shape = later.at(1).copt.view();
    const std::ptrdiff_t next_age = shape.stride(3);
    std::ptrdiff_t od = shape.offset({1, d, 1, it + 1}) - 1;
    std::ptrdiff_t ou = shape.offset({1, u, 1, it + 1}) - 1;
    const float* kg = g.kgrid.data() - 1;
    // Every age of the spell from the assets the age before left, kn at
    // the first: both policies bilinear in assets and the base.
    double khat = kn_;
    for (int32_t a = it + 1; a <= nw; ++a, od += next_age, ou += next_age) {
        const float* c = later.copt_data(a - it);
        const double* k = later.kn_data(a - it);
        const int32_t uk = std::clamp(kline_.count(khat) + 1, 2, g.nk);
        const double omk = (khat - double(kg[uk - 1])) / (double(kg[uk]) - double(kg[uk - 1]));
        const float *cd = c + od, *cu = c + ou;
        const double *kd = k + od, *ku = k + ou;
        const double chat = (1 - om) * (1 - omk) * double(cd[uk - 1]) +
                            om * (1 - omk) * double(cu[uk - 1]) + om * omk * double(cu[uk]) +
                            (1 - om) * omk * double(cd[uk]);
        khat = (1 - om) * (1 - omk) * kd[uk - 1] + om * (1 - omk) * ku[uk - 1] + om * omk * ku[uk] +
               (1 - om) * omk * kd[uk];
        const double weight = a == it + 1 ? t_.t1 * b : t_.bpow[a] * t_.spell[a];
        R = R - (1 - tau) * std::pow(chat, -s) * weight * theta * w * prod * ef;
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
