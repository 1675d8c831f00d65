// What the continuous saving choice adds to the households' problem: where
// assets kept between the grid points fall on the asset grid, the next
// value read there, and the search of the intervals beside the best grid
// point. One definition for the searches, the values walked along the
// policies and the distribution.
#pragma once

#include "model/grids.hpp"
#include "model/sizes.hpp"
#include "toolbox/bracket_minimum.hpp"
#include "toolbox/bracket_root.hpp"
#include "toolbox/grid_split.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace olgui {

// Assets kn between 0 and the last point: all on an end point at or
// beyond it, else split between the two points around kn, the share om
// of the upper measured against the two points, so that the split keeps
// the mean at kn exactly.
constexpr GridEnds kept_assets_ends{true, EndRule::point, EndRule::point};

inline GridSplit<double> place_assets(const Grids& g, bool fast_counts, double kn) {
    const GridLine<float> line(g.kgrid.view(), double(g.kgrid(1)), double(g.kgrid(g.nk)), g.kstep,
                               fast_counts);
    return split_between_points<kept_assets_ends>(line, kn);
}

// The two points of a placement with their weights: (lo, 1 - om) and
// (hi, om); a single point is hi with weight 1 (and lo with weight 0).
struct PointWeights {
    int32_t lo, hi;
    double wlo, whi;
};

inline PointWeights weights_of(const GridSplit<double>& s) {
    if (s.single) return {s.hi, s.hi, 0.0, 1.0};
    return {s.hi - 1, s.hi, 1 - s.om, s.om};
}

// b times the next value a worker of state ie expects at assets ks and
// benefit base xs: next(ia, il, je) bilinear in the two, weighted by the
// transition matrix. `skip_unweighted` passes over terms of weight 0, so
// that an undefined cell nobody reaches stays out.
template <class Next>
inline double worker_expected_value(const Grids& g, double b, int32_t ie,
                                    const GridSplit<double>& ks, const GridSplit<double>& xs,
                                    bool skip_unweighted, Next&& next) {
    const PointWeights k = weights_of(ks), x = weights_of(xs);
    double val = 0;
    for (int32_t je = 1; je <= ne; ++je) {
        const double t = g.trans(ie, je);
        const int32_t ka[2] = {k.lo, k.hi};
        const double kw[2] = {k.wlo, k.whi};
        const int32_t xa[2] = {x.lo, x.hi};
        const double xw[2] = {x.wlo, x.whi};
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t j = 0; j < 2; ++j) {
                const double weight = t * kw[i] * xw[j];
                if (skip_unweighted && weight == 0) continue;
                val = val + b * weight * next(ka[i], xa[j], je);
            }
    }
    return val;
}

// b times a retiree's next value next(ia) at assets ks.
template <class Next>
inline double retiree_expected_value(double b, const GridSplit<double>& ks, bool skip_unweighted,
                                     Next&& next) {
    const PointWeights k = weights_of(ks);
    double val = 0;
    if (!(skip_unweighted && k.wlo == 0)) val = val + b * k.wlo * next(k.lo);
    if (!(skip_unweighted && k.whi == 0)) val = val + b * k.whi * next(k.hi);
    return val;
}

// Brent's minimisation of a value that is not concave along an interval:
// to about 1e-8 of the assets, the limit of a search by values.
inline constexpr MinimumOptions interval_search{1.4901161193847656e-08, 1e-12, 100};

// The slope of the value along an interval is taken by central
// differences over this share of the interval's width: small enough that
// it does not smooth the value's kinks away, large enough that rounding
// leaves the slope good to about 1e-9.
inline constexpr double slope_step = 1e-5;
// The maximum is located to this share of the interval's width.
inline constexpr double peak_tolerance = 1e-9;

// The best assets kn strictly inside the interval from the best grid
// point k0, of value f0, towards k1 (a neighbouring point, or the most the
// budget allows when that is nearer), and their value v; false when
// value does not rise from k0 towards k1, and k0 stays. The value is
// concave along the interval (linear next values, concave utility), so
// its slope falls; the peak is where the slope changes sign, found by
// Brent's method in the bracket between the slopes next to the ends. A
// slope that does not fall to a change of sign (a value that is not
// concave) leaves the peak to Brent's minimisation of the value itself.
// `value` is called last at kn when the result is true. f1 is the value
// at k1 where it is known already, NaN where it is not.
template <class Value>
inline bool best_beside(double k0, double f0, double k1, Value&& value, double& kn, double& v,
                        double f1 = std::numeric_limits<double>::quiet_NaN()) {
    const double width = std::abs(k1 - k0);
    if (!(width > 0)) return false;
    const double d = k1 > k0 ? 1 : -1;
    const double h = slope_step * width;
    // The slope towards k1 at k0 + d h, from f0.
    const double f2 = value(k0 + 2 * d * h);
    const double s0 = (f2 - f0) / (2 * h);
    if (!(s0 > 0)) return false;
    const double fe = std::isnan(f1) ? value(k1) : f1, fe2 = value(k1 - 2 * d * h);
    double s1 = (fe - fe2) / (2 * h);
    if (std::isinf(s1)) s1 = std::copysign(1e300, s1); // at a budget's end: no secant through it
    double x;
    if (s1 < 0) {
        auto slope = [&](double t) {
            return RootValue{d * (value(t + h) - value(t - h)) / (2 * h), true};
        };
        const double a = k0 + d * h, b = k1 - d * h;
        const BracketResult r =
            brent_root(slope, a, {s0, true}, b, {s1, true}, {0, peak_tolerance * width, 100});
        x = r.x;
    } else {
        const double lo = std::min(k0, k1), hi = std::max(k0, k1);
        x = brent_minimum([&](double t) { return -value(t); }, lo, hi, interval_search).x;
    }
    v = value(x);
    if (!(v > f0)) return false;
    kn = x;
    return true;
}

} // namespace olgui
