// The minimum of a function of one variable inside an interval, by Brent's
// method: golden sections, and parabolas through the three best points
// where they land well inside and shrink fast enough. No derivative is
// needed and no evaluation leaves the interval; on a function with one
// minimum in the interval it finds that minimum (or the end it lies at)
// to the tolerance, and otherwise some local one.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace olgui {

struct MinimumOptions {
    // The search ends when the minimum is known to within
    // relative_tolerance * |x| + absolute_tolerance. Below the square root
    // of the machine epsilon the relative part buys nothing: within that
    // distance a smooth function is flat to its rounding.
    double relative_tolerance = 1.4901161193847656e-08; // sqrt(2^-52)
    double absolute_tolerance = 0;
    int32_t max_evaluations = 100;
};

enum class MinimumTermination {
    converged, // the minimum is located to the tolerance
    limit,     // max_evaluations ran out first: x is the best point so far
};

struct MinimumSummary {
    MinimumTermination termination = MinimumTermination::converged;
    double x = 0, f = 0;     // the best point evaluated and its value
    int32_t evaluations = 0; // of f
};

// Searches a minimum of f on [a, b]. A value of f that is not a number
// counts as worse than any other. Throws std::invalid_argument unless a
// and b are finite with a < b, both tolerances are finite and not
// negative, not both 0, and max_evaluations >= 1.
//
// Brent (1973), "Algorithms for Minimization without Derivatives", ch. 5.
template <class F>
MinimumSummary brent_minimum(F&& f, double a, double b, const MinimumOptions& o = {}) {
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b))
        throw std::invalid_argument("brent_minimum: the ends must be finite, a below b");
    if (!(o.relative_tolerance >= 0) || !(o.absolute_tolerance >= 0) ||
        !std::isfinite(o.relative_tolerance) || !std::isfinite(o.absolute_tolerance) ||
        (o.relative_tolerance == 0 && o.absolute_tolerance == 0))
        throw std::invalid_argument(
            "brent_minimum: the tolerances must be finite, >= 0, not both 0");
    if (o.max_evaluations < 1)
        throw std::invalid_argument("brent_minimum: max_evaluations must be at least 1");
    constexpr double golden = 0.3819660112501051; // (3 - sqrt(5)) / 2
    constexpr double inf = std::numeric_limits<double>::infinity();
    MinimumSummary s;
    auto value = [&](double x) {
        ++s.evaluations;
        const double v = f(x);
        return std::isnan(v) ? inf : v;
    };
    // x the best point, w the second best, v the one before w; e the step
    // before last, d the last.
    double x = a + golden * (b - a);
    double w = x, v = x;
    double fx = value(x);
    double fw = fx, fv = fx;
    double d = 0, e = 0;
    while (true) {
        const double m = 0.5 * (a + b);
        const double tol = o.relative_tolerance * std::abs(x) + o.absolute_tolerance / 3;
        const double t2 = 2 * tol;
        if (std::abs(x - m) <= t2 - 0.5 * (b - a)) break;
        if (s.evaluations >= o.max_evaluations) {
            s.termination = MinimumTermination::limit;
            break;
        }
        double p = 0, q = 0, r = 0;
        if (std::abs(e) > tol) {
            r = (x - w) * (fx - fv);
            q = (x - v) * (fx - fw);
            p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            else
                q = -q;
            r = e;
            e = d;
        }
        if (std::abs(p) < std::abs(0.5 * q * r) && p > q * (a - x) && p < q * (b - x)) {
            d = p / q; // the parabola's step
            const double u = x + d;
            if (u - a < t2 || b - u < t2) d = x < m ? tol : -tol;
        } else {
            e = x < m ? b - x : a - x; // a golden section of the larger part
            d = golden * e;
        }
        const double u = x + (std::abs(d) >= tol ? d : (d > 0 ? tol : -tol));
        const double fu = value(u);
        if (fu <= fx) {
            if (u < x)
                b = x;
            else
                a = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    s.x = x;
    s.f = fx;
    return s;
}

} // namespace olgui
