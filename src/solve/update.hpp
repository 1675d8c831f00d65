// How the guesses move from one iteration to the next: halfway towards
// what the iteration implies (damped), or by Anderson acceleration of the
// fixed-point map of the guesses that feed back, which falls back on the
// damped step.
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/sizes.hpp"
#include "model/solve_method.hpp"
#include "toolbox/anderson.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace olgui {

// The damped step: each guess moves to weight * old + (1 - weight) *
// implied, and wmin to what the insurance budget left it at.
Guesses damped_guesses(const Guesses& used, const Aggregates& agg, double weight = damp);

// One unknown of a map of the guesses: where its next value goes (the
// damped value on entry), what the iteration used and implied, the scale
// it is measured on, and whether it must stay above 0.
struct Unknown {
    double* next;
    double used;
    double implied;
    double scale;
    bool positive;
};

// A guess of a period that feeds back into the next iteration, and the
// value of the aggregates it is compared with.
struct FeedBack {
    double Guesses::*guess;
    double Aggregates::*implied;
    bool relative; // measured relative to its scale's value, not as it is
    bool positive; // must stay above 0
};

// The guesses of a period that feed back, in their order: capital through
// the prices (unless they are given, or the period's capital is given),
// labour through prices, pensions and the tax base, the tax rate, and wmin
// where the insurance budget sets it. lbar feeds no step of the next
// iteration (only the dispersion of hours and the gap), nor does capital
// under given prices (only the report and the goods market). Capital and
// labour are relative, the rates as they are, as the gap measures them.
std::vector<FeedBack> feedbacks(const Parameters& p, bool capital_given);

// The guesses of a period that feed nothing back into the next iteration
// and take the value they imply: lbar, and capital under given prices.
std::vector<FeedBack> followers(const Parameters& p);

// What a guess that feeds back is measured on: the absolute value of its
// guess in `scale` when it is relative, else 1.
double unknown_scale(const FeedBack& f, const Guesses& scale);

// The unknowns of one period: its guesses that feed back, their next
// values written into `next`, each measured on its unknown_scale.
void add_unknowns(std::vector<Unknown>& out, const std::vector<FeedBack>& which, Guesses& next,
                  const Guesses& used, const Aggregates& implied, const Guesses& scale);

// Anderson acceleration of the unknowns, with its guards: an accelerated
// step that did not lower the gap is not built upon (the damped step from
// where it led, and a fresh start from there), and a step that leaves an
// unknown undefined, or not positive where it must be, keeps the damped
// values. Shared by the steady state and the path.
class GuardedAnderson {
  public:
    // Writes the accelerated values through `next` when the step
    // extrapolated and passed the guards; else leaves the damped ones.
    void step(const std::vector<Unknown>& unknowns, double gap);

  private:
    // Three steps remembered and seven tenths of the residual taken: on the
    // example, fewer iterations to a gap of 1e-10 than with more memory or
    // the whole residual, where secants across the jumps of the discrete
    // asset choices mislead (bench/RESULTS.md).
    Anderson anderson_{3, 1e-10, 0.7};
    double last_gap_ = std::numeric_limits<double>::infinity();
    bool last_accelerated_ = false;
};

class GuessUpdate {
  public:
    explicit GuessUpdate(Update method) : method_(method) {}

    // The guesses of the next iteration, after the one that used `used`
    // implied `agg` and ended with gap `gap`.
    Guesses next(const Parameters& p, const Guesses& used, const Aggregates& agg, double gap);

    // From now on every step is the damped one: for a run whose Anderson
    // steps cycle or stall, which damped steps may still bring in.
    void fall_back() { method_ = Update::damped; }

  private:
    Guesses accelerated(const Parameters& p, const Guesses& used, const Aggregates& agg,
                        double gap);

    Update method_;
    GuardedAnderson anderson_;
    std::optional<Guesses> first_; // the first accelerated iteration's, the scale
};

} // namespace olgui
