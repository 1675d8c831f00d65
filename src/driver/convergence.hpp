// How far each outer iteration is from a fixed point: the gaps between the
// guesses an iteration used and the values they imply, and what the
// record of them says at the end of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace olgui {

struct ModelState;

// Below this gap a run counts as converged, unless told otherwise.
constexpr double default_tolerance = 1e-6;

// The guesses an iteration's prices, households and budget were computed from.
struct Guesses {
    double kbar = 0, nbar = 0, lbar = 0, tau = 0, wmin = 0;
};

// Taken at the top of an iteration, after its prices (in scenario 1 wmin
// is set from them and is no guess).
Guesses guesses_of(const ModelState& m);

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

// After the aggregation of the iteration that used `used`.
IterationGaps measure_gaps(const Guesses& used, const ModelState& m);

struct ConvergenceRecord {
    std::vector<IterationGaps> gaps; // element q - 1 for iteration q
    double tolerance = default_tolerance;

    int32_t iterations_run() const { return static_cast<int32_t>(gaps.size()); }
    // The gap of iteration q is below the tolerance.
    bool converged_at(int32_t q) const;
};

// kq(1..q) of the iterations run.
std::vector<double> capital_record(const ModelState& m);

// The shortest period from 2 to 8 with which the last values of the record
// repeat, 0 when they do not. record[0] is iteration 1.
int32_t cycle_period(const std::vector<double>& record);

// "7.3e-03": the size of a gap at a glance.
std::string gap_text(double gap);

// "knew/kbar - 1 = 7.3e-03": the part that decides the gap, with its sign.
std::string largest_gap_text(const IterationGaps& g);

} // namespace olgui
