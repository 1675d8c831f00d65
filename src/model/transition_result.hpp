// The path of the economy from one steady state to another after a
// reform, as its results document shows it: every period's guesses,
// prices and aggregates, the welfare of every cohort, and the record of
// the path iterations.
#pragma once

#include "model/aggregates.hpp"
#include "model/convergence.hpp"
#include "model/prices.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui {

// One period of the path, as the path iteration reported left it.
struct PathPeriod {
    Guesses used;        // the guesses its prices came from
    PeriodPrices prices; // and those prices
    Aggregates agg;      // what its distribution implies
    IterationGaps gaps;  // between the two, as the steady state measures them
    double goods_market = 0;
};

// A cohort's gain in consumption terms against the baseline, NaN where it
// is undefined, and the share of its members better off.
struct CohortGain {
    int32_t when = 0; // the age at the reform, or the period of birth
    double cev = 0;
    double share_gaining = 0;
};

struct TransitionRecord {
    std::vector<double> gaps; // of every path iteration run, element p - 1 for iteration p
    // The part and the period that decide the gap of each path iteration.
    std::vector<std::string> decided_by;
    // Seconds since the start of the transition at the end of each.
    std::vector<double> seconds;
    double tolerance = 1e-6;
    int32_t reported = 0; // the path iteration the path, cohorts and gaps are of
    // Why the path iterations ended; empty while they go on.
    std::optional<RunEnd> end;
    // Ended at the floor of the grid's choices: which households flip,
    // and by how much they move the gap.
    std::string floor;

    int32_t iterations_run() const { return static_cast<int32_t>(gaps.size()); }
    bool converged() const { return end == RunEnd::converged; }
};

struct TransitionResult {
    int32_t periods = 0;            // T
    int32_t from = 1;               // T0: the first period under the reform's policy
    std::vector<PathPeriod> path;   // period t at t - 1
    double knew_after = 0;          // the capital of period T + 1
    std::vector<CohortGain> alive;  // by age at the reform, 1 .. 60
    double alive_share_gaining = 0; // of all the households alive at the reform
    std::vector<CohortGain> born;   // by period of birth, 1 .. T
    TransitionRecord record;
};

} // namespace olgui
