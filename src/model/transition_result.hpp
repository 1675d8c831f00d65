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
// is undefined, what it is made of, and the shares of its members whose
// own gain is beyond the precision of the solution either way.
struct CohortGain {
    int32_t when = 0; // the age at the reform, or the period of birth
    double cev = 0;
    double share_gaining = 0, share_losing = 0;
    // W^T, and the baseline's W^B, its consumption part C^B and its
    // discounted mass D^B.
    double transition = 0, baseline = 0, baseline_consumption = 0, baseline_mass = 0;
};

// How far the end of a path is from REFORM's steady state: the largest
// of the parts docs/model.md lists, and the part and period that decide it.
struct Arrival {
    double distance = 0;
    std::string decided_by; // "knew of period 201"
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

// The long run of a compensated path: REFORM's steady state carrying the
// authority's debt, everyone receiving its transfer every period.
struct LongRun {
    double transfer = 0;      // b_infinity, to everyone every period
    double payments = 0;      // of everyone together, every period: M b_infinity
    double present_value = 0; // of it over a life, at birth
    double debt = 0;          // D_infinity, held among the assets
    double cev = 0;           // the gain of its newborns against BASE's
    Guesses used;             // the guesses its reported iteration used
    PeriodPrices prices;      // and their prices
    double knew = 0;          // its capital: the assets less the debt
    double welfare = 0;       // of its newborns
    double gap = 0;           // of its reported iteration
    bool converged = false;
    int32_t iterations = 0; // of its last solve
    int32_t solves = 0;     // solved again as the transfers moved
};

// What the authority of a compensated path did, at the path iteration
// reported: the transfers it used, the gains they left, its debt.
struct CompensationOutcome {
    double efficiency_gain = 0;   // the common gain the present value allows
    double present_value = 0;     // of all transfers, in goods of period 1
    double share_compensated = 0; // of the mass alive at the reform
    double alive_miss = 0;        // the largest |gain| of a cell alive at the reform with mass
    double gap = 0;               // the compensation's part of the path's gap
    // By age at the reform: the mean transfer over the age's cells,
    // weighted by their masses (age 1: the cohort born in period 1's b_1).
    std::vector<double> alive_transfer;
    std::vector<double> born_transfer;      // b_t, every period of life up to T
    std::vector<double> born_present_value; // of a member's transfers, at birth
    std::vector<double> debt;               // D_t at the start of period t, 1 .. T + 1
    LongRun long_run;
};

struct TransitionResult {
    int32_t periods = 0;          // T
    int32_t from = 1;             // T0: the first period under the reform's policy
    std::vector<PathPeriod> path; // period t at t - 1
    double knew_after = 0;        // the capital of period T + 1
    Aggregates after;             // what period T + 1 implies at REFORM's choices and prices
    Arrival arrival;
    std::vector<CohortGain> alive; // by age at the reform, 1 .. 60
    // Of all the households alive at the reform.
    double alive_share_gaining = 0, alive_share_losing = 0;
    std::vector<CohortGain> born; // by period of birth, 1 .. T
    // The gain a cell must exceed to count as gaining (or fall below the
    // negative of to count as losing): what the solution can tell apart.
    double precision = 0;
    TransitionRecord record;
    std::optional<CompensationOutcome> compensation; // of a compensated path
};

} // namespace olgui
