/*
 * Narrows a bracket with a change of sign until a value, the width or the evaluation count ends
 * the search. Each pass first restores the roles of the three points, then tests for an end, then
 * picks an interpolated step or a bisection and evaluates f once. Every outcome leaves through one
 * lambda, which keeps the evaluations counted so far.
 */
#include "toolbox/bracket_root.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace olgui {

namespace {

// Zero counts as opposite to either sign, so a root exactly at an end is accepted; a NaN fails
// every comparison.
bool opposite(double fa, double fb) {
    return (fa <= 0 && fb >= 0) || (fa >= 0 && fb <= 0);
}

} // namespace

// Brent (1973), "Algorithms for Minimization without Derivatives", ch. 4.
BracketResult brent_root(const std::function<RootValue(double)>& f, double a, RootValue fa,
                         double b, RootValue fb, const BracketOptions& options) {
    // a may lie above b; the steps carry their own sign.
    if (!std::isfinite(a) || !std::isfinite(b) || a == b)
        throw std::invalid_argument("brent_root: the ends must be two different finite numbers");
    // Written as a negated >= so that NaN is refused too.
    if (!(options.f_tolerance >= 0) || !(options.x_tolerance >= 0))
        throw std::invalid_argument("brent_root: a tolerance is negative or not a number");
    if (options.max_evaluations < 0)
        throw std::invalid_argument("brent_root: max_evaluations is negative");
    constexpr double eps = std::numeric_limits<double>::epsilon();
    BracketResult r;
    auto result = [&](BracketStatus status, double x, double fx, double other, double fo) {
        r.status = status;
        r.x = x;
        r.f = fx;
        r.other = other;
        r.f_other = fo;
        return r;
    };
    if (std::isnan(fa.f) || std::isnan(fb.f) || !opposite(fa.f, fb.f)) {
        // Values 2 at a and 5 at b report a as x. With a NaN at either end the comparison is false
        // and b is reported.
        const bool a_closer = std::abs(fa.f) <= std::abs(fb.f);
        return a_closer ? result(BracketStatus::no_sign_change, a, fa.f, b, fb.f)
                        : result(BracketStatus::no_sign_change, b, fb.f, a, fa.f);
    }
    // b is the best end, c the other end of the bracket, a the previous b.
    RootValue va = fa, vb = fb, vc = fa;
    double c = a;
    double d = b - a, e = d;
    while (true) {
        // The last step did not cross the root, so the change of sign lies between b and the
        // previous point a, which becomes the other end.
        if ((vb.f > 0 && vc.f > 0) || (vb.f < 0 && vc.f < 0)) {
            c = a;
            vc = va;
            d = e = b - a;
        }
        // Keeps the smaller value at b. Afterwards a equals c, so an interpolation in this pass is
        // a secant.
        if (std::abs(vc.f) < std::abs(vb.f)) {
            a = b;
            b = c;
            c = a;
            va = vb;
            vb = vc;
            vc = va;
        }
        if (std::abs(vb.f) <= options.f_tolerance && vb.may_end)
            return result(BracketStatus::converged, b, vb.f, c, vc.f);
        // Half the tolerance, because xm is half the bracket: with x_tolerance 0.01, a width of
        // 0.008 gives 0.004 <= 0.005 and ends. The eps term keeps steps above rounding when
        // x_tolerance is 0.
        const double tol1 = 2 * eps * std::abs(b) + 0.5 * options.x_tolerance;
        const double xm = 0.5 * (c - b);
        // An exact zero ends the search here even when its may_end is false.
        if (std::abs(xm) <= tol1 || vb.f == 0)
            return result(BracketStatus::closed, b, vb.f, c, vc.f);
        if (r.evaluations >= options.max_evaluations)
            return result(BracketStatus::limit, b, vb.f, c, vc.f);
        if (std::abs(e) >= tol1 && std::abs(va.f) > std::abs(vb.f)) {
            const double s = vb.f / va.f;
            double p, q;
            // With a = c = 0, f = -1 there and f = 0.5 at b = 1: s = -0.5, p = 0.5, q = 1.5. The
            // sign change below makes q = -1.5, so d = -1/3 and b moves to 2/3.
            if (a == c) {
                p = 2 * xm * s; // the secant
                q = 1 - s;
            } else {
                const double qa = va.f / vc.f, rr = vb.f / vc.f; // inverse quadratic
                p = s * (2 * xm * qa * (qa - rr) - (b - a) * (rr - 1));
                q = (qa - 1) * (rr - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            // The interpolated point only where it falls well inside and the
            // steps shrink fast enough; else the midpoint.
            if (2 * p < std::min(3 * xm * q - std::abs(tol1 * q), std::abs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        va = vb;
        // A step of at least tol1 towards c lets a b already near the root cross it, which closes
        // the bracket.
        b += std::abs(d) > tol1 ? d : (xm > 0 ? tol1 : -tol1);
        vb = f(b);
        ++r.evaluations;
        if (!std::isfinite(vb.f)) return result(BracketStatus::not_finite, b, vb.f, c, vc.f);
        // At once: were c's rough value smaller, b would take c's place below.
        if (std::abs(vb.f) <= options.f_tolerance && vb.may_end)
            return result(BracketStatus::converged, b, vb.f, c, vc.f);
    }
}

} // namespace olgui
