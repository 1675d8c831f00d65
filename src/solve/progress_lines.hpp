// The progress lines of a steady-state iteration: a block after each
// retired and working age is solved, a line as the distribution begins
// each age, and the run's elapsed time in the blocks.
#pragma once

#include "model/console.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"

#include <cstdint>
#include <string>

namespace olgui {

// What the blocks of one iteration show besides the age.
struct IterationShown {
    int32_t q = 0;
    double knew = 0, nnew = 0; // of the iteration before (their start values before the first)
    double nbar = 0;           // the guess the iteration uses
    double r = 0, gtr = 0;
};

class ProgressLines final : public Progress {
  public:
    // `runtime` is the elapsed-time text, refreshed by every block while
    // the clock reads at least `time0` (seconds since midnight).
    ProgressLines(Console& console, const Parameters& p, float time0, std::string& runtime)
        : console_(console), p_(p), time0_(time0), runtime_(runtime) {}

    void begin(const IterationShown& shown) { shown_ = shown; }
    void reached(Phase phase, int32_t age) override;

  private:
    void print_runtime();

    Console& console_;
    const Parameters& p_;
    float time0_;
    std::string& runtime_;
    IterationShown shown_;
};

} // namespace olgui
