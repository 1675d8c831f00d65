/*
 * Fills equally spaced sequences, formats a run time by peeling days, hours, minutes and seconds
 * off a float, and measures double rounding; the routines share no state.
 */
#include "toolbox/utilities.hpp"

#include "toolbox/extent_check.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace olgui {

void SEQAD(double start, double step, int32_t n, Vec<double> x) {
    // Checked first because x(1) is written whatever n is.
    if (n < 1) throw std::invalid_argument("SEQAD: needs at least 1 point");
    detail::require_extent("SEQAD", "x", x.extent(0), n);
    x(1) = start;
    for (int32_t i = 2; i <= n; ++i) x(i) = x(i - 1) + step;
}

namespace {

// Whole counts, held as floats: they take part in float arithmetic.
std::string two_digits(float n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d", static_cast<int>(n));
    return buf;
}

std::string seconds_field(float s) {
    // An infinite t arrives here as NaN, since inf - inf in ELAPSEDTIME is NaN.
    if (std::isnan(s)) return "   NaN";
    char buf[64];
    const int len = std::snprintf(buf, sizeof buf, "%6.2f", static_cast<double>(s));
    if (len > 6) return "******";
    return buf;
}

} // namespace

void ELAPSEDTIME(float& t, std::string& text) {
    if (t <= 0.0f) t = 1.0f;
    // With t = 129600, d = 1.5, so nd = 1, h = 12 and m and s are 0: the text before padding is "1
    // Day12 hours  0.00 seconds".
    const float d = t / 86400.0f;
    const float nd = std::floor(d);
    const float h = (d - nd) * 24.0f;
    const float nh = std::floor(h);
    const float m = (h - nh) * 60.0f;
    const float nm = std::floor(m);
    const float s = (m - nm) * 60.0f;

    // The day count has a one-character field: ten days and more show "*".
    std::string out;
    if (nd >= 1.0f) {
        out = nd >= 10.0f ? "*" : std::to_string(static_cast<int>(nd));
        out += nd > 1.0f ? " Days" : " Day";
    }

    if (nh == 1.0f)
        out += two_digits(nh) + " hour";
    else if (nh > 1.0f)
        out += two_digits(nh) + " hours";

    if (nm == 1.0f)
        out += two_digits(nm) + " minute";
    else if (nm > 1.0f)
        out += two_digits(nm) + " minutes";

    out += seconds_field(s) + " seconds";
    out.resize(256, ' ');
    text = std::move(out);
}

double DMACHEPS() {
    double eps = 1.0;
    while (1.0 + eps > 1.0) eps = eps / 2.0;
    // The loop stops at 2^-53, where 1 + eps rounds back to 1; the last eps that still counted is
    // twice that.
    return 2.0 * eps;
}

} // namespace olgui
