// How far each outer iteration is from a fixed point: the gaps between the
// guesses an iteration used and the values they imply, and what the
// record of them says at the end of a run.
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace olgui {

// Below this gap a run counts as converged, unless told otherwise.
constexpr double default_tolerance = 1e-6;

// How a solve by iterations ended: a steady state's outer iterations or a
// path's iterations.
enum class RunEnd {
    count_done, // the exact count of iterations, met or not
    converged,  // the gap fell below the tolerance
    limit,      // at the most iterations allowed
    cycling,    // the record repeats and the gap no longer falls
    stalled,    // the gap has not reached a new low for long
    floor,      // the gap is what households whose grid choices flip move it by
};

// "converged", "limit", ... as the documents write it.
const char* end_name(RunEnd end);

// One iteration's gaps, all against the guesses it used.
struct IterationGaps {
    double capital = 0;      // knew / kbar - 1
    double labour = 0;       // nnew / nbar - 1
    double hours = 0;        // lnew / lbar - 1
    double tau = 0;          // taunew - tau
    double wmin = 0;         // new wmin - wmin; NaN in scenario 1, where wmin is no guess
    double goods_market = 0; // (y - cagg - del * kbar) / y, beside the gap, not part of it

    // The largest absolute value of the first five, NaN if one of them is.
    double largest() const;
    // The name of the one that is largest, as the verdict writes it.
    const char* largest_name() const;
};

// What an iteration (or a period of a path) that used `used` and the
// prices `prices` implies, against those guesses.
IterationGaps measure_gaps(const Guesses& used, const PeriodPrices& prices, const Aggregates& agg,
                           const Parameters& p);

// The record of a run's iterations: their gaps and the capital each found.
struct ConvergenceRecord {
    std::vector<IterationGaps> gaps; // element q - 1 for iteration q
    std::vector<double> kq;          // knew of iteration q at q - 1
    // The iterations the report's record of capital lists: the count of a
    // run of so many iterations, the iterations run of one to a tolerance.
    int32_t planned = 0;
    double tolerance = default_tolerance;
    // The iteration after which Anderson's update fell back on the damped
    // one; 0 when it did not (and with the damped update).
    int32_t damped_after = 0;
    // Ended at the floor of the grid's choices: which households flip, and
    // by how much they move the aggregates.
    std::string floor;

    int32_t iterations_run() const { return static_cast<int32_t>(gaps.size()); }
    // The gap of iteration q is below the tolerance.
    bool converged_at(int32_t q) const;
    // knew of iteration q, 0 for one not run (yet).
    double capital(int32_t q) const {
        return q >= 1 && q <= int32_t(kq.size()) ? kq[std::size_t(q - 1)] : 0.0;
    }
};

// The iteration of smallest gap among those run, the first of equal ones,
// as a run to a tolerance picks the one it ends on; 0 while no gap is a
// number.
int32_t best_iteration(const ConvergenceRecord& c);

// The shortest period from 2 to 8 with which the last values of the record
// repeat, 0 when they do not. record[0] is iteration 1.
int32_t cycle_period(const std::vector<double>& record);

// "7.3e-03": the size of a gap at a glance.
std::string gap_text(double gap);

// "knew/kbar - 1 = 7.3e-03": the part that decides the gap, with its sign.
std::string largest_gap_text(const IterationGaps& g);

} // namespace olgui
