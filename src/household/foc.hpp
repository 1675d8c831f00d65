// Optimality condition for the hours of an employed worker: the marginal
// utility of leisure minus what one more hour is worth now and, through the
// earnings-related benefit, in an unemployment spell starting next age.
#pragma once

#include "household/cell.hpp"
#include "household/period_problem.hpp"
#include "model/sizes.hpp"
#include "toolbox/grid_split.hpp"

#include <array>
#include <cstdint>

namespace olgui {

// The definition evaluated step by step, with full grid scans; the
// reference that the fast evaluation below must reproduce bit for bit.
double FOC(const PeriodProblem& m, const Cell& cell, double l);

// What the condition needs that depends only on the age and the state.
struct FocAgeTerms {
    int32_t it = 0, ie = 0;
    double pe = 0;  // prod(ie) * ef(it)
    double pay = 0; // (1 - tau) * w * prod(ie) * ef(it), the net earnings of an hour
    double t1 = 0;  // trans(ie, 1)
    // For ages a = it + 2 .. nw: b^(a - it) and the single-precision
    // probability of a spell from age it + 1 through a.
    std::array<double, nw + 1> bpow{};
    std::array<double, nw + 1> spell{};

    FocAgeTerms() = default;
    FocAgeTerms(const PeriodProblem& m, int32_t it, int32_t ie);
};

// The condition for one candidate (cell.ia, cell.ja) at the age and state
// of `terms`; evaluating it costs one pass over the later working ages.
class HoursCondition {
  public:
    HoursCondition(const PeriodProblem& m, const FocAgeTerms& terms, const Cell& cell,
                   bool fast_counts);
    double operator()(double l) const;

    // The condition of the continuous saving choice: the spell starts
    // with assets exactly cell.kn, between the asset points, and follows
    // the unemployed households' continuous choices (their kn).
    double continuous(double l) const;

    // Whether the condition takes a single value on all of [lo, hi], and
    // which; answered without evaluating it point by point, and "no" when
    // that cannot be shown.
    bool constant_on(double lo, double hi, double& value) const;

  private:
    // One definition for both: N is double, or a range of doubles.
    template <class N> N evaluate(N l, bool& unsure) const;

    const PeriodProblem& m_;
    const FocAgeTerms& t_;
    int32_t ja_;
    double base_; // (1 + r) * k + gtr + the authority's transfer
    double kn_;
    GridLine<float> xline_, kline_;
};

} // namespace olgui
