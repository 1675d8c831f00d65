// When a solve to a tolerance ends, and which of its iterations it ends
// on: told the gap and a record that shows a cycle after every iteration,
// it keeps the iteration of smallest gap and stops on convergence, at the
// limit, on a cycle of the record or when the gap no longer falls. The
// steady state and the path of a transition stop by it, each with its own
// record and patience.
#pragma once

#include "model/convergence.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace olgui {

// A steady state that has not met its tolerance ends once the gap has not
// reached a new low for this many iterations.
constexpr int32_t stall_iterations = 30;

// For a steady state, a new low counts as progress only when it is this
// share below the last one that did: a cycle whose smallest gap creeps
// down by rounding is still a cycle.
constexpr double least_progress = 1e-3;

class ToleranceStop {
  public:
    // `stall`: the iterations without progress after which the solve ends;
    // `progress`: the share by which a new low of the gap must lie below
    // the last that counted (0: any new low counts).
    ToleranceStop(double tolerance, int32_t max_iterations, int32_t stall, double progress)
        : tolerance_(tolerance), max_iterations_(max_iterations), stall_(stall),
          progress_(progress) {}

    // Iteration q, the one after the last told, ended with `gap`; `record`
    // holds what shows a cycle (the capital found, the gaps) of iterations
    // 1 to q. How the solve ends there, or nothing when it goes on.
    std::optional<RunEnd> after(int32_t q, double gap, const std::vector<double>& record);

    // The iteration of the smallest gap so far, the first of equal ones, so
    // that a cycle repeating it exactly leaves it where the cycle began;
    // 0 while no gap is a number.
    int32_t best() const { return best_q_; }

    // The solve goes on after iteration q, which ended it by a cycle or a
    // stall, with another update: the cycle and the stall are looked for
    // again from q on, the best iteration and the limit stay.
    void go_on_after(int32_t q) { fresh_from_ = q; }

  private:
    double tolerance_;
    int32_t max_iterations_, stall_;
    double progress_;
    double best_gap_ = std::numeric_limits<double>::infinity();
    int32_t best_q_ = 0;
    double progress_gap_ = std::numeric_limits<double>::infinity();
    int32_t progress_q_ = 0; // the last iteration that lowered the gap by the share
    int32_t fresh_from_ = 0; // iterations up to this one are not looked at again
};

// The results of the best iteration, kept while a solve to a tolerance
// goes on, so that one that does not end on its best can end on them.
template <class Results> class BestResults {
  public:
    // After iteration q, which ended as `end`: keeps `results` when they
    // are the best so far and the solve may yet end elsewhere (one that
    // converges ends where it converges).
    void after(const ToleranceStop& stop, int32_t q, const std::optional<RunEnd>& end,
               const Results& results) {
        if (stop.best() == q && end != RunEnd::converged) kept_ = results;
    }
    // A solve that ends after iteration q ends on an earlier one.
    bool earlier(const ToleranceStop& stop, int32_t q) const {
        return kept_.has_value() && stop.best() != q;
    }
    // The results kept, if any.
    const Results* kept() const { return kept_ ? &*kept_ : nullptr; }
    Results take() { return std::move(*kept_); }

  private:
    std::optional<Results> kept_;
};

} // namespace olgui
