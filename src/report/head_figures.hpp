// Figures of the report's head that come from the guesses as an iteration
// leaves them for the next, shared by the report and the JSON results.
// They are not the output y of the prices: the guesses have moved since
// those were set.
#pragma once

#include "model/parameters.hpp"
#include "model/prices.hpp"

#include <cmath>

namespace olgui {

// kbar^alp * nbar^(1 - alp).
inline double reported_output(const Parameters& p, const Guesses& g) {
    return std::pow(g.kbar, p.alp) * std::pow(g.nbar, 1 - p.alp);
}

// The capital/output ratio as two powers divided, kbar^(1 - alp) / nbar^(1 - alp).
inline double reported_capital_output(const Parameters& p, const Guesses& g) {
    return std::pow(g.kbar, 1 - p.alp) / std::pow(g.nbar, 1 - p.alp);
}

} // namespace olgui
