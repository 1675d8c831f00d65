// One working age cut into pieces for a team of threads. The cells of a
// column are searched in order, each from where the choice of the one
// before leaves off. To share a column among threads it is cut into
// stretches, and each stretch is searched at once from a guess of where its
// first search begins. The guesses are checked in order, as soon as the
// stretches before are: where one was wrong, cells are searched again from
// the right start until the chain of starts meets the guessed one; from
// there on the results stand. The outcome is that of one search after the
// other.
#pragma once

#include "household/hours_ahead.hpp"
#include "household/worker_cell.hpp"
#include "parallel/help_desk.hpp"
#include "parallel/spin.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace olgui {

// One column of an age, cut into stretches.
struct ColumnWork {
    Column col;
    int32_t stretches;
    AheadAge* ahead;                         // searches found ahead for the column's cells, if any
    std::vector<CellOutcome> out;            // of cell ia at ia - 1
    std::vector<int32_t> start;              // where the search of cell ia began
    std::vector<std::atomic<bool>> searched; // by stretch
    std::atomic<bool> checking{false};       // held by the one thread checking
    int32_t checked = 0;                     // stretches checked so far
    int32_t chain_start = 1;                 // the true start of the first unchecked cell

    ColumnWork(const PeriodProblem& m, int32_t il, int32_t ie, int32_t it, int32_t stretches_,
               AheadAge* ahead_)
        : col(m, il, ie, it), stretches(stretches_),
          ahead(ie > 1 && il == 1 && !col.fixed_hours ? ahead_ : nullptr), out(m.grid.nk),
          start(m.grid.nk), searched(std::size_t(stretches_)) {}

    int32_t first_cell(int32_t stretch, int32_t nk) const {
        return 1 + static_cast<int32_t>(int64_t(nk) * stretch / stretches);
    }

    // What searching the stretch is likely to cost: what it cost in the
    // last solve or, before the first, at the next age.
    int64_t expected_cost(const PeriodProblem& m, int32_t stretch) const;
};

// The columns of one age, cut into stretches, as one thread sets them up
// for the team; the pieces are then taken by whoever comes, in falling
// order of their expected cost.
class AgeWork {
  public:
    explicit AgeWork(int32_t threads) : gate_(threads), desk_(threads) {}

    // Sets up age `age` for a team of `team`, taking what `ahead` finds
    // for its employed cells. `wanted`: whether searches of the age below
    // wait for the unemployed columns of this one. Waits until nobody is
    // at work on the age before.
    void prepare(const PeriodProblem& m, int32_t age, int32_t team, AheadAge* ahead, bool wanted);

    enum class Took { nothing, piece, last_piece };

    // One piece of age `age` for a thread in a team of `team`, if one is
    // left, its cells committed to `out` once their column is settled; the
    // piece that completes the age says so.
    Took take_piece(const PeriodProblem& m, HouseholdSolution& out, Task& task, int32_t team,
                    int32_t age);

    // Helps those still searching until the age is done.
    void help_out(int32_t age, int32_t helper);

    // Whether the unemployed columns of age `age` are in, or the age over.
    bool unemployed_done(int32_t age) const {
        return gate_.round() != age || unemployed_left_.load(std::memory_order_acquire) == 0;
    }

    HelpDesk& desk() { return desk_; }

  private:
    EntryGate gate_; // open for the age whose pieces are out
    std::deque<ColumnWork> work_;
    std::vector<std::pair<int32_t, int32_t>> pieces_; // (column, stretch)
    std::vector<int32_t> order_;                      // in which the pieces are taken
    std::atomic<int32_t> next_{0};                    // the next piece to take
    std::atomic<int32_t> remaining_{0};               // pieces not yet searched and checked
    std::atomic<int32_t> unemployed_left_{0};         // unemployed columns not yet committed
    HelpDesk desk_;
};

} // namespace olgui
