// Newton's method for a square system F(x) = 0 whose values are costly,
// driven by its caller: the caller evaluates F at the point it is handed
// and hands back the values with a measure of their size, so that its own
// stopping rules, records and fallbacks stay its own. The Jacobian is
// given once and factorised once; Broyden's rank-one updates may improve
// it after every accepted step. A step whose point does not lower the
// measure is shortened; once shortening has not helped, the caller is told
// so and chooses what comes next.
#pragma once

#include "toolbox/dense_lu.hpp"

#include <cstdint>
#include <vector>

namespace olgui {

struct QuasiNewtonOptions {
    // Broyden's ("good") update of the Jacobian after every accepted step.
    bool broyden = false;
    // A step that does not lower the measure is cut by this factor and
    // tried again, at most this many times, before the caller is told.
    double shortening = 0.5;
    int32_t max_shortenings = 1;
};

enum class QuasiNewtonMove {
    newton,    // a full step from the point just accepted
    shortened, // the last step, cut, from the point accepted before it
    failed,    // the last step did not help even shortened: the caller decides
};

class QuasiNewton {
  public:
    // `jacobian`: n x n of F, row by row (element (i, j) at i * n + j).
    // Throws std::invalid_argument when it is not square or not finite,
    // std::domain_error when it is singular.
    QuasiNewton(const std::vector<double>& jacobian, int32_t n, const QuasiNewtonOptions& options);

    // x was evaluated: F(x) = f, of size `measure` (smaller is better, e.g.
    // the largest scaled component). Returns the next point to evaluate;
    // after `failed`, returns the point accepted last, and the caller
    // should move on by its own rule and call restart().
    std::vector<double> next(const std::vector<double>& x, const std::vector<double>& f,
                             double measure);

    // The next point handed to next() is accepted whatever its measure: after
    // a step of the caller's own.
    void restart() { accepted_ = false; }

    QuasiNewtonMove last_move() const { return move_; }
    int32_t updates() const { return updates_; }
    // The step last proposed from the accepted point, before any shortening.
    const std::vector<double>& step() const { return step_; }

  private:
    void accept(const std::vector<double>& x, const std::vector<double>& f, double measure);

    int32_t n_;
    QuasiNewtonOptions options_;
    std::vector<double> jacobian_;
    DenseLu lu_;
    bool accepted_ = false; // whether a point has been accepted since the start or a restart
    std::vector<double> x_, f_, step_;
    double measure_ = 0;
    double length_ = 1; // of the step being tried, a share of step_
    int32_t shortenings_ = 0;
    int32_t updates_ = 0;
    QuasiNewtonMove move_ = QuasiNewtonMove::newton;
};

} // namespace olgui
