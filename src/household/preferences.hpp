// Period utility of consumption c and hours l, and its two marginal
// utilities. Undefined powers and logarithms give their IEEE results.
#pragma once

#include "model/parameters.hpp"
#include "model/sizes.hpp"

#include <cmath>

namespace olgui {

// Score of an inadmissible consumption or hours value; far above the
// "nothing found" mark, so a penalised candidate still beats an empty cell.
inline constexpr double utility_penalty = double(-1.0e15f);

// Whether the period utility scores c and l by its formula, not the penalty.
inline bool admissible(const Parameters&, double c, double l) {
    return !(c < cmin) && !(l < 0) && !(l > 1);
}

// The two terms of the period utility: it is additive in them.
inline double consumption_utility(const Parameters& p, double c) {
    if (p.s == 1) return std::log(c);
    return std::pow(c, 1 - p.s) / (1 - p.s);
}
inline double leisure_utility(const Parameters& p, double l) {
    return p.gam0 * std::pow(1 - l, 1 - p.gam1) / (1 - p.gam1);
}

inline double UTILITY(const Parameters& p, double c, double l) {
    if (!admissible(p, c, l)) return utility_penalty;
    return consumption_utility(p, c) + leisure_utility(p, l);
}

// Marginal utility of leisure at hours l.
inline double UL(const Parameters& p, double l) {
    return p.gam0 * std::pow(1 - l, -p.gam1);
}

// Marginal utility of consumption.
inline double UC(const Parameters& p, double c) {
    return std::pow(c, -p.s);
}

} // namespace olgui
