// The later periods' solutions, which the households of a period look to:
// the next period's values for the continuation, and the unemployed
// households' choices of the periods after it for the hours condition,
// which follows a spell of unemployment age by age. at(d) is the period d
// on, d = 1 .. nw; a path that ends sooner ends in a steady state, which
// stands for every period after it. In the steady state every later
// period is the one being solved. (The searches made "ahead" in
// hours_ahead.hpp are another matter: made early, not of later periods.)
#pragma once

#include "model/household_solution.hpp"
#include "model/sizes.hpp"

#include <array>
#include <cstdint>

namespace olgui {

class Later {
  public:
    using Periods = std::array<const HouseholdSolution*, nw + 1>; // [d], [0] unused

    // Every later period is `s`.
    static Later stationary(const HouseholdSolution& s) {
        Periods p{};
        p.fill(&s);
        return Later(p);
    }
    explicit Later(const Periods& periods) : periods_(periods) {
        for (int32_t d = 1; d <= nw; ++d) {
            copt_[std::size_t(d)] = periods[std::size_t(d)]->copt.data();
            kopt_[std::size_t(d)] = periods[std::size_t(d)]->kopt.data();
            kn_[std::size_t(d)] = periods[std::size_t(d)]->kn.data();
            uniform_ = uniform_ && periods[std::size_t(d)] == periods[1];
        }
    }

    const HouseholdSolution& at(int32_t d) const { return *periods_[std::size_t(d)]; }
    // The first elements of copt and kopt of at(d): the arrays of all
    // periods have one shape, so an element is at the same offset in each.
    const float* copt_data(int32_t d) const { return copt_[std::size_t(d)]; }
    const int32_t* kopt_data(int32_t d) const { return kopt_[std::size_t(d)]; }
    // kn of at(d), with a continuous saving choice.
    const double* kn_data(int32_t d) const { return kn_[std::size_t(d)]; }
    // Whether every later period is `out` itself: the steady state, where
    // each age reads the age above it of the same solve.
    bool is_stationary_for(const HouseholdSolution& out) const {
        return uniform_ && periods_[1] == &out;
    }

  private:
    Periods periods_;
    std::array<const float*, nw + 1> copt_{};
    std::array<const int32_t*, nw + 1> kopt_{};
    std::array<const double*, nw + 1> kn_{};
    bool uniform_ = true; // every later period is one solution
};

} // namespace olgui
