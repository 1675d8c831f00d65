// Period utility of consumption c and hours l, and its two marginal
// utilities. Undefined powers and logarithms give their IEEE results.
#pragma once

#include "driver/model_state.hpp"

#include <cmath>

namespace olgui {

// Score of an inadmissible consumption or hours value; far above the
// "nothing found" mark, so a penalised candidate still beats an empty cell.
inline constexpr double utility_penalty = double(-1.0e15f);

// Whether the period utility scores c and l by its formula, not the penalty.
inline bool admissible(const ModelState& m, double c, double l) {
    return !(c < m.cmin) && !(l < 0) && !(l > 1);
}

// The two terms of the period utility: it is additive in them.
inline double consumption_utility(const ModelState& m, double c) {
    if (m.s == 1) return std::log(c);
    return std::pow(c, 1 - m.s) / (1 - m.s);
}
inline double leisure_utility(const ModelState& m, double l) {
    return m.gam0 * std::pow(1 - l, 1 - m.gam1) / (1 - m.gam1);
}

inline double UTILITY(const ModelState& m, double c, double l) {
    if (!admissible(m, c, l)) return utility_penalty;
    return consumption_utility(m, c) + leisure_utility(m, l);
}

// Marginal utility of leisure at hours l.
inline double UL(const ModelState& m, double l) {
    return m.gam0 * std::pow(1 - l, -m.gam1);
}

// Marginal utility of consumption.
inline double UC(const ModelState& m, double c) {
    return std::pow(c, -m.s);
}

} // namespace olgui
