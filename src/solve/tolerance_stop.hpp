// When a run to a tolerance ends, and which of its iterations it ends on:
// told the gap and the capital record after every iteration, it keeps the
// iteration of smallest gap and stops on convergence, at the limit, on a
// cycle of the capital record or when the gap no longer falls.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace olgui {

// A run to a tolerance that has not met it ends once the gap has not
// reached a new low for this many iterations.
constexpr int32_t stall_iterations = 30;

// A new low counts as progress only when it is this share below the last
// one that did: a cycle whose smallest gap creeps down by rounding is still
// a cycle.
constexpr double least_progress = 1e-3;

enum class RunEnd {
    count_done, // the exact count of iterations, met or not
    converged,  // the gap fell below the tolerance
    limit,      // at the most iterations allowed
    cycling,    // the capital record repeats and the gap no longer falls
    stalled,    // the gap has not fallen for stall_iterations
};

// How the ending is named outside the program: "count_done", "converged", ...
const char* end_name(RunEnd end);

class ToleranceStop {
  public:
    ToleranceStop(double tolerance, int32_t max_iterations)
        : tolerance_(tolerance), max_iterations_(max_iterations) {}

    // Iteration q, the one after the last told, ended with `gap`; `capital`
    // holds knew of iterations 1 to q. How the run ends there, or nothing
    // when it goes on.
    std::optional<RunEnd> after(int32_t q, double gap, const std::vector<double>& capital);

    // The iteration of the smallest gap so far, the first of equal ones, so
    // that a cycle repeating it exactly leaves it where the cycle began;
    // 0 while no gap is a number.
    int32_t best() const { return best_q_; }

    // The run goes on after iteration q, which ended it by a cycle or a
    // stall, with another update: the cycle and the stall are looked for
    // again from q on, the best iteration and the limit stay.
    void go_on_after(int32_t q) { fresh_from_ = q; }

  private:
    double tolerance_;
    int32_t max_iterations_;
    double best_gap_ = std::numeric_limits<double>::infinity();
    int32_t best_q_ = 0;
    double progress_gap_ = std::numeric_limits<double>::infinity();
    int32_t progress_q_ = 0; // the last iteration that lowered the gap by least_progress
    int32_t fresh_from_ = 0; // iterations up to this one are not looked at again
};

} // namespace olgui
