// Households whose saving choice on the grid goes back and forth between
// two neighbouring asset points from one solve to the next. Near a fixed
// point of the grid model they set a floor under the gap: the aggregates
// jump with every flip, and no update of the guesses passes it. Once flips
// as large as the gap hold it for a few iterations, a solve to a tolerance
// ends there instead of waiting for the gap to stall (docs/model.md, "The
// floor of the grid's choices").
#pragma once

#include "model/convergence.hpp"
#include "model/distribution.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/prices.hpp"
#include "toolbox/array.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui {

// One cell whose asset point moved between two solves, with its hours.
struct ChoiceChange {
    int32_t ia, il, ie, it;
    int32_t from, to;
    double hours_from, hours_to;
};

// The changes of one period's choices between two solves. Far from a fixed
// point nearly every cell moves: beyond `most_changes` none is kept.
struct PeriodChanges {
    std::vector<ChoiceChange> cells;
    bool many = false;
};

constexpr std::size_t most_changes = 4096;

// The asset points and hours of a solution, kept before it is solved again
// (the hours in single precision: they only size the flips' jump, and a
// run to a tolerance on the largest grids pays for them).
struct ChoicesBefore {
    Array<int32_t, 4> kopt;
    Array<float, 4> lopt;
    void keep(const HouseholdSolution& s);
};

PeriodChanges changes_since(const ChoicesBefore& before, const HouseholdSolution& after);

// The cells of `now` that went back to the asset point they had left in
// `before`, by one point.
std::vector<ChoiceChange> flipping(const PeriodChanges& before, const PeriodChanges& now);

// What flipping cells of a period move, at the period's distribution `d`:
// the capital they hold at the next period and the employed's hours of the
// period, with the period's employed mass.
struct FlipJump {
    double capital = 0, hours = 0;
    double employed = 0;
    std::vector<ChoiceChange> cells;
};

FlipJump jump_of(const Grids& g, const Distribution& d, std::vector<ChoiceChange> cells);

// What the flipping households of a solve come to: the words that name
// them and how much they move the aggregates, relative to the guesses (the
// larger of the moves of capital and of the employed's hours).
struct FlipsSeen {
    std::string words;
    double moves = 0;
};

// The flipping households of the period that decides the gap (`period`)
// and of the one before it, whose choices make the period's capital
// (`before`), relative to the guesses `used`; nothing when neither has
// any. `before_where`, `period_where`: how the words name the two periods
// ("period 16").
std::optional<FlipsSeen> flips_seen(const Guesses& used, const FlipJump& before,
                                    const FlipJump& period, const std::string& before_where,
                                    const std::string& period_where);
// The same in a steady state, where one solve's choices make both.
std::optional<FlipsSeen> flips_seen(const Guesses& used, const FlipJump& flips);

// A solve to a tolerance is at the floor of the grid's choices once its
// last `floor_iterations` iterations came no lower than half the smallest
// gap before them, and in one of them households of the period that
// decides the gap, or of the one before, went back to the asset point they
// had left the iteration before and so moved the aggregates by at least
// half the smallest gap.
constexpr int32_t floor_iterations = 4;

class FloorWatch {
  public:
    // After an iteration of gap `gap`, with the flips it saw. True when
    // the solve is at the floor.
    bool after(const std::optional<FlipsSeen>& flips, double gap);
    // The words on the last flips that hold the gap.
    const std::string& words() const { return words_; }

  private:
    std::vector<double> gaps_;                    // of every iteration
    std::vector<std::optional<FlipsSeen>> flips_; // of the last iterations
    std::string words_;
};

} // namespace olgui
