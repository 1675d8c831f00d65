/*
 * Converts a welfare change into an equivalent consumption change, by a logarithmic rule at s = 1
 * and a power rule otherwise, with NaN where none exists.
 */
#include "compare/welfare_gain.hpp"

#include <cmath>

namespace olgui::compare {

namespace {

bool is_utility(const Welfare& w) {
    return std::isfinite(w.total) && std::isfinite(w.consumption) && std::isfinite(w.leisure);
}

} // namespace

double consumption_equivalent(double s, const Welfare& base, const Welfare& reform) {
    if (!is_utility(base) || !is_utility(reform)) return std::nan("");
    const double change = reform.total - base.total;
    if (s == 1) {
        if (!(base.discounted_mass > 0)) return std::nan(""); // not recorded
        return std::expm1(change / base.discounted_mass);
    }
    // (1 + Δ)^(1 − s) = (W_reform − L) / C = 1 + change / C, to be positive.
    const double relative = change / base.consumption;
    if (!(relative > -1)) return std::nan("");
    // With s = 2, consumption welfare -10 and a change of 1, relative is -0.1 and the gain 1/0.9 -
    // 1, about 0.111.
    return std::expm1(std::log1p(relative) / (1 - s));
}

} // namespace olgui::compare
