// Figures of the report's head that come from the guesses as aggregation
// left them, shared by the report and the JSON results. They are not the
// output y of the prices: the guesses have moved since those were set.
#pragma once

#include "driver/model_state.hpp"

#include <cmath>

namespace olgui {

// kbar^alp * nbar^(1 - alp).
inline double reported_output(const ModelState& m) {
    return std::pow(m.kbar, m.alp) * std::pow(m.nbar, 1 - m.alp);
}

// The capital/output ratio as two powers divided, kbar^(1 - alp) / nbar^(1 - alp).
inline double reported_capital_output(const ModelState& m) {
    return std::pow(m.kbar, 1 - m.alp) / std::pow(m.nbar, 1 - m.alp);
}

} // namespace olgui
