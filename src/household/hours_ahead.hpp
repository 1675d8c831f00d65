// Root searches of an age's employed cells made before the cells come up.
// A cell's searches need only the unemployed households' policies of the
// later ages and the cell's hours from the last iteration, so they can run
// while the age above is still being solved. A result is taken only for
// the same candidate and the same starting hours, and the search is then
// the very one the cell would have made.
//
// Each employed cell of an age has a state, and only these moves are made:
//
//   idle -> running     by a thread that takes the cell to search ahead
//                       (run_next, by compare-and-swap, inside the gate);
//   running -> done     by that same thread, once the searches are stored;
//   idle -> dropped     by the thread whose turn to solve the cell has come
//                       before anyone took it up (take, by compare-and-swap):
//                       it searches the cell itself;
//   any -> idle, or     by prepare alone, for the next use of these cells,
//   any -> dropped      behind the closed gate and once every cell of
//                       their last use has been solved.
//
// So one compare-and-swap decides between the searcher and the cell's own
// thread; done and dropped stay until the next prepare. A cell's searches
// are read only once it is done (take); a cell that comes up while running
// is waited for, its thread helping long searches meanwhile. The expected
// cost of a stretch reads the states, and changes none.
#pragma once

#include "household/foc.hpp"
#include "household/hours_search.hpp"
#include "household/period_problem.hpp"
#include "parallel/spin.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

namespace olgui {

// The searches found ahead for one cell: its first candidates, each
// searched from the hours found for the one before.
struct HoursAhead {
    static constexpr int32_t most = 8; // candidates kept a cell
    struct Found {
        double lguess, l;
        int32_t evaluations;
    };
    // Set up before the age above starts.
    int32_t jstart = 0, jend = 0; // the candidates to search
    double lguess = 0;            // the cell's hours from the last iteration
    // Valid once done.
    int32_t count = 0;
    std::array<Found, most> found{};

    // The hours of candidate ja searched from lguess, if found here.
    const Found* find(int32_t ja, double from) const {
        const int32_t i = ja - jstart;
        if (i < 0 || i >= count) return nullptr;
        const Found& f = found[i];
        return std::bit_cast<uint64_t>(f.lguess) == std::bit_cast<uint64_t>(from) ? &f : nullptr;
    }
};

// What a thread needs to wait for a search being found ahead, helping
// long searches meanwhile.
struct AheadWait {
    HelpDesk* desk; // none on one thread
    const std::atomic<int32_t>* remaining;
    int32_t me;
};

// The searches found ahead for the employed cells of one age. Set up by one
// thread while none of the team works on them; the cells are then taken in
// falling order of what they cost in the last iteration.
class AheadAge {
  public:
    enum : int32_t { idle, running, done, dropped }; // a cell's state

    AheadAge(int32_t nk, int32_t threads);

    // For the age `age` of a solve after the first, before the age above
    // it is solved, for a team of `team`.
    void prepare(const PeriodProblem& m, int32_t age, int32_t team);

    // Whether cells may be left to take: a look without going in.
    bool may_have_cells() const { return left_.load(std::memory_order_relaxed); }

    // Searches the next cell not yet taken, of age `age`; false when there
    // is none.
    bool run_next(const PeriodProblem& m, Task& task, int32_t age);

    // Cell (ia, ie)'s searches, once done, when its own turn has come and
    // its search begins at jstart; none when nothing was found, or not
    // from there. A cell nobody has taken up yet is not searched ahead any
    // more.
    const HoursAhead* take(int32_t nk, int32_t ia, int32_t ie, int32_t jstart,
                           const AheadWait& wait);

    // The candidates cell (ia, ie) has searched or is searching ahead, or
    // -1 when it is not searched ahead.
    int32_t candidates_ahead(int32_t nk, int32_t ia, int32_t ie) const;

  private:
    static std::size_t index(int32_t nk, int32_t ia, int32_t ie) {
        return std::size_t(ia - 1) + std::size_t(nk) * std::size_t(ie - 2);
    }
    void search(const PeriodProblem& m, Task& task, HoursAhead& h, int32_t ia, int32_t ie,
                int32_t age);

    EntryGate gate_;                        // open for the age whose cells are out
    std::array<FocAgeTerms, ne + 1> terms_; // by employed state
    // Of the cells (ia, ie), at index(nk, ia, ie).
    std::vector<std::atomic<int32_t>> state_;
    std::vector<HoursAhead> cells_;
    std::vector<int32_t> order_;
    std::atomic<int32_t> next_{0};
    std::atomic<bool> left_{false};
};

} // namespace olgui
