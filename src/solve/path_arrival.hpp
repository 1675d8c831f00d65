// Whether a path has arrived at REFORM's steady state by its last period:
// the guesses of period T against REFORM's guesses, and what the
// distribution of period T + 1 implies against REFORM's aggregates
// (docs/model.md, "When a path has arrived").
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/transition_result.hpp"

namespace olgui {

// The distance of the path of `r` (its periods and r.after) from REFORM's
// steady state, whose reported iteration used `guesses` and implied `agg`;
// NaN, decided by the first undefined part, where one is undefined.
Arrival path_arrival(const TransitionResult& r, const Guesses& guesses, const Aggregates& agg,
                     const Parameters& reform);

} // namespace olgui
