// One path iteration of a transition: every period's prices and policy
// from its guesses, the households of every period solved backwards from
// the reform's steady state, and beside each the consumption part of its
// values, the distribution moved forwards from the base's, and every
// period's implied aggregates. Holds the households' choices of every
// period from one path iteration to the next, whose hours start the next
// one's root searches; the values only of the two periods the welfare and
// the next period's solve need.
#pragma once

#include "model/distribution.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/sizes.hpp"
#include "model/transfers.hpp"
#include "model/transition_result.hpp"
#include "solve/choice_flips.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace olgui {

class TransitionPath {
  public:
    // `base`, `reform`: the parameters of the periods before T0 and from
    // it on; the reform's solution, at its guesses and prices, stands for
    // every period after T; `start` is the distribution of period 1. The
    // periods' choices start as the reform's.
    TransitionPath(const Parameters& base, const Parameters& reform, const Grids& grid,
                   const HouseholdSolution& reform_solution, const Guesses& reform_guesses,
                   const PeriodPrices& reform_prices, const Distribution& start, int32_t periods,
                   int32_t from, const Settings& settings);

    // The path iteration at `guesses`: fills the path of `out`, with every
    // period's gaps, its capital after T and what period T + 1 implies.
    // Every vector of periods here holds period t at t - 1. With an
    // `authority`, the households receive its transfers, capital is the
    // assets less its debt, and the newborns' marginal values are walked
    // beside.
    void iterate(const std::vector<Guesses>& guesses, TransitionResult& out, WorkCounters& counters,
                 const PathAuthority* authority = nullptr);

    // From now on every period after T is this steady state's: its
    // solution, the guesses and prices it was solved at, and, to walk its
    // consumption part, the transfers its households receive. It must
    // outlive the path.
    void end_in(const HouseholdSolution& after, const Guesses& guesses, const PeriodPrices& prices,
                const StationaryAuthority& authority);

    const Parameters& parameters(int32_t t) const { return t < from_ ? base_ : reform_; }
    // The households' solution of period t; its values are there for
    // periods 1 and 2 only.
    const HouseholdSolution& solution(int32_t t) const { return sols_[at(t)]; }
    // The values of the newborn cells of period t, (1, 1, ie, 1) at [ie],
    // and their consumption parts.
    const std::array<double, ne + 1>& newborn_values(int32_t t) const { return newborn_[at(t)]; }
    const std::array<double, ne + 1>& newborn_consumption(int32_t t) const {
        return newborn_consumption_[at(t)];
    }
    // With an authority: the discounted expected marginal utility of
    // consumption of the newborn cells of period t over the periods of
    // their lives up to T, what one unit more in every one of them is
    // worth to their values.
    const std::array<double, ne + 1>& newborn_marginal(int32_t t) const {
        return newborn_marginal_[at(t)];
    }
    // The consumption part of the values of every cell of period 1.
    const Array<double, 4>& first_period_consumption() const { return consumption_next_; }

    // With the grid's choices: the households of the path iteration
    // `result` just made whose asset point went back and forth between the
    // last two path iterations, what they move at the period's
    // distribution, in the period that decides its gap (the first of equal
    // ones) and the one before; nothing without any.
    std::optional<FlipsSeen> floor_of(const TransitionResult& result) const;

  private:
    // Where period t is kept in a vector of periods.
    static std::size_t at(int32_t t) { return std::size_t(t - 1); }
    void solve_backwards(const std::vector<PeriodPrices>& prices, WorkCounters& counters,
                         const PathAuthority* authority);
    void move_forwards(const std::vector<Guesses>& guesses, const std::vector<PeriodPrices>& prices,
                       const PathAuthority* authority, TransitionResult& out);

    const Parameters& base_;
    const Parameters& reform_;
    const Grids& grid_;
    const HouseholdSolution* after_; // every period after T
    Guesses after_guesses_;
    PeriodPrices after_prices_;
    const Distribution& start_;
    const int32_t periods_, from_;
    const Settings& settings_;
    std::vector<HouseholdSolution> sols_;
    std::vector<std::array<double, ne + 1>> newborn_, newborn_consumption_, newborn_marginal_;
    std::vector<Array<double, 4>> spare_; // values not in use
    // The consumption parts: the reform's steady state's, and those of the
    // period after the one walked and of that one.
    Array<double, 4> consumption_after_, consumption_next_, consumption_now_;
    // The marginal values, with an authority: of the period after the one
    // walked (none after T) and of that one.
    Array<double, 4> marginal_next_, marginal_now_;
    Distribution now_, next_;
    // The grid's choices of a period before it is solved again, the
    // changes of every period's in the last path iteration, and the cells
    // that undid a change of the one before.
    ChoicesBefore before_;
    std::vector<PeriodChanges> changes_;
    std::vector<std::vector<ChoiceChange>> flipping_;
    std::vector<FlipJump> flips_;
};

} // namespace olgui
