// How the guesses of a path move from one path iteration to the next:
// every period halfway towards what it implies (damped), or by Anderson
// acceleration of the stacked path of the guesses that feed back, which
// falls back on the damped step.
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "solve/update.hpp"

#include <limits>
#include <vector>

namespace olgui {

class PathUpdate {
  public:
    // `scale`: the guesses the capital and labour guesses are measured
    // against (the baseline's).
    PathUpdate(Update method, const Guesses& scale) : method_(method), scale_(scale) {}

    // The guesses of the next path iteration, period by period, after the
    // one that used `used` implied `implied` and ended with gap `gap`. The
    // capital of the first period is given: it keeps what `used` has.
    std::vector<Guesses> next(const Parameters& p, const std::vector<Guesses>& used,
                              const std::vector<Aggregates>& implied, double gap);

  private:
    Update method_;
    Guesses scale_;
    // At the floor the grid's discrete choices leave, the gap stops
    // falling: the path then settles by damped steps of a heavier weight on
    // the old guesses, which sit between the values that flipping choices
    // imply in turn rather than follow each.
    static constexpr int32_t settle_after = 5;
    static constexpr double settle_weight = 0.75;
    double best_gap_ = std::numeric_limits<double>::infinity();
    int32_t since_best_ = 0;
    GuardedAnderson anderson_; // as in the steady state
};

} // namespace olgui
