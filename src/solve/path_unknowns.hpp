// The unknowns of a path: every period's guesses that feed back, stacked
// period after period into one vector, each measured on its scale (the
// base's guesses). Period 1's capital is no unknown: it is given, what the
// base's distribution holds at the reform, and every path of guesses the
// path iterates holds it. The one place of both rules, for every update
// of the path.
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "solve/update.hpp"

#include <cstddef>
#include <vector>

namespace olgui {

class PathUnknowns {
  public:
    // `first_capital`: the capital of period 1.
    PathUnknowns(const Parameters& p, const Guesses& scale, double first_capital);

    // Period 1's capital of `guesses` set to the given one.
    void hold_given(std::vector<Guesses>& guesses) const;

    // The unknowns of a step from the path iteration that used `used` and
    // implied `implied`, their next values written into `next`.
    std::vector<Unknown> of(std::vector<Guesses>& next, const std::vector<Guesses>& used,
                            const std::vector<Aggregates>& implied) const;

    // The unknowns of `guesses` as one vector, each over its scale; and
    // their values from such a vector written into `guesses`, which keep
    // everything else.
    std::vector<double> stack(const std::vector<Guesses>& guesses) const;
    void unstack(const std::vector<double>& x, std::vector<Guesses>& guesses) const;

    // How many there are on a path of `periods` periods.
    std::size_t count(std::size_t periods) const;

    // Each of them in the order of stack(): its guess, its period (from
    // 0) and its scale.
    struct Slot {
        FeedBack guess;
        std::size_t period;
        double scale;
    };
    std::vector<Slot> slots(std::size_t periods) const;

  private:
    const std::vector<FeedBack>& of_period(std::size_t t) const { return t == 0 ? first_ : later_; }

    Guesses scale_;
    double first_capital_;
    std::vector<FeedBack> first_, later_; // of period 1, and of every other
};

} // namespace olgui
