#pragma once

#include "equilibrium/period_policies.hpp"
#include "model/console.hpp"
#include "model/distribution.hpp"
#include "model/statistics.hpp"

namespace olgui {

// Carries the distribution `now` of a period one period on, along the
// policies of that period, into `next`: the newborns of `next` are seeded
// and every cell's mass of an age moves to the next age. The statistics of
// `now` are gathered into `stats` on the way, cell by cell. With `now` the
// very object `next`, the steady state: one sweep over the ages from the
// newborns up yields the distribution that the policies keep stationary.
// `progress`, if any, is told as each age begins.
void advance_distribution(const PeriodPolicies& m, const Distribution& now, Distribution& next,
                          Statistics& stats, Progress* progress = nullptr);

// The steady state's: advance_distribution of `d` onto itself.
inline void stationary_distribution(const PeriodPolicies& m, Distribution& d, Statistics& stats,
                                    Progress* progress = nullptr) {
    advance_distribution(m, d, d, stats, progress);
}

} // namespace olgui
