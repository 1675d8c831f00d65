#pragma once

#include "model/parameters.hpp"
#include "model/prices.hpp"

namespace olgui {

// The prices and policy of a period from the guesses: the firm's interest
// rate and wage (or r0 and w0 where the scenario gives them), output, the
// pension, the transfer and, in scenario 1, the minimum income, each a
// share of what the guesses imply. The bases kbar and nbar must be
// positive.
PeriodPrices period_prices(const Parameters& p, const Guesses& g);

} // namespace olgui
