// The update of the guesses by Anderson acceleration, in place of the
// damped one: for the guesses that the next iteration reads.
#pragma once

#include "driver/anderson.hpp"
#include "driver/convergence.hpp"

#include <limits>
#include <vector>

namespace olgui {

struct ModelState;

class AcceleratedUpdate {
  public:
    // After the aggregation (and its damped update) of the iteration that
    // used `used` and ended with gap `gap`: sets the guesses of the next one.
    void operator()(ModelState& m, const Guesses& used, double gap);

  private:
    // Three steps remembered and seven tenths of the residual taken: on the
    // example, fewer iterations to a gap of 1e-10 than with more memory or
    // the whole residual, where secants across the jumps of the discrete
    // asset choices mislead (bench/RESULTS.md).
    Anderson anderson_{3, 1e-10, 0.7};
    std::vector<double> scale_;
    double last_gap_ = std::numeric_limits<double>::infinity();
    bool last_accelerated_ = false;
};

} // namespace olgui
