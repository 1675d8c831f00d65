// Period utility of consumption c and hours l, and its two marginal
// utilities. Undefined powers and logarithms give their IEEE results.
#pragma once

#include "driver/model_state.hpp"

#include <cmath>

namespace olgui {

// Score of an inadmissible consumption or hours value; far above the
// "nothing found" mark, so a penalised candidate still beats an empty cell.
inline constexpr double utility_penalty = double(-1.0e15f);

inline double UTILITY(const ModelState& m, double c, double l) {
    if (c < m.cmin) return utility_penalty;
    if (l < 0) return utility_penalty;
    if (l > 1) return utility_penalty;
    const double leisure = m.gam0 * std::pow(1 - l, 1 - m.gam1) / (1 - m.gam1);
    if (m.s == 1) return std::log(c) + leisure;
    return std::pow(c, 1 - m.s) / (1 - m.s) + leisure;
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
