#include "household/age_pieces.hpp"

#include <algorithm>
#include <limits>

namespace olgui {

int64_t ColumnWork::expected_cost(const PeriodProblem& m, int32_t stretch) const {
    const int32_t nk = m.grid.nk;
    const int32_t first = first_cell(stretch, nk), end = first_cell(stretch + 1, nk);
    if (!col.employed) return end - first;
    const int32_t age = m.own.solved || col.it == nw ? col.it : col.it + 1;
    int64_t cost = 0;
    for (int32_t ia = first; ia < end; ++ia) {
        // A cell whose searches are found, or being found, ahead costs
        // little more than its candidates.
        const int32_t ahead_cost = ahead != nullptr ? ahead->candidates_ahead(nk, ia, col.ie) : -1;
        cost += ahead_cost >= 0 ? ahead_cost : m.own.search_cost(ia, col.ie, age);
    }
    return cost;
}

namespace {

const HoursAhead* found_ahead(const PeriodProblem& m, const ColumnWork& work, int32_t ia,
                              int32_t jstart, const AheadWait& wait) {
    if (work.ahead == nullptr) return nullptr;
    return work.ahead->take(m.grid.nk, ia, work.col.ie, jstart, wait);
}

void search_stretch(const PeriodProblem& m, Task& task, ColumnWork& work, int32_t stretch,
                    const AheadWait& wait) {
    const int32_t first = work.first_cell(stretch, m.grid.nk);
    const int32_t end = work.first_cell(stretch + 1, m.grid.nk);
    int32_t jstart =
        first == 1 ? 1 : guess_start(m.own, work.col.il, work.col.ie, work.col.it, first);
    for (int32_t ia = first; ia < end; ++ia) {
        work.start[ia - 1] = jstart;
        work.out[ia - 1] =
            solve_cell(m, task, work.col, ia, jstart, found_ahead(m, work, ia, jstart, wait));
        jstart = work.out[ia - 1].jstart;
    }
}

void check_stretch(const PeriodProblem& m, Task& task, ColumnWork& work, int32_t stretch,
                   const AheadWait& wait) {
    int32_t jstart = work.chain_start;
    const int32_t end = work.first_cell(stretch + 1, m.grid.nk);
    for (int32_t ia = work.first_cell(stretch, m.grid.nk); ia < end; ++ia) {
        if (work.start[ia - 1] != jstart) {
            work.start[ia - 1] = jstart;
            work.out[ia - 1] =
                solve_cell(m, task, work.col, ia, jstart, found_ahead(m, work, ia, jstart, wait));
            ++task.counters.cells_searched_again;
        }
        jstart = work.out[ia - 1].jstart;
    }
    work.chain_start = jstart;
}

// Called once stretch `stretch` is searched: checks every stretch whose
// predecessors are checked, unless another thread is at it, and commits
// the column once all are. A stretch searched while another thread checks
// is seen by that thread, or by this one after it lets go.
void settle(const PeriodProblem& m, HouseholdSolution& out, Task& task, ColumnWork& work,
            int32_t stretch, const AheadWait& wait) {
    work.searched[stretch].store(true, std::memory_order_seq_cst);
    while (!work.checking.exchange(true, std::memory_order_seq_cst)) {
        while (work.checked < work.stretches && work.searched[work.checked].load())
            check_stretch(m, task, work, work.checked++, wait);
        const int32_t waiting = work.checked; // the first stretch not yet searched
        if (waiting == work.stretches) {
            for (int32_t ia = 1; ia <= m.grid.nk; ++ia) commit(out, work.col, ia, work.out[ia - 1]);
            work.checking.store(false, std::memory_order_seq_cst);
            return;
        }
        work.checking.store(false, std::memory_order_seq_cst);
        if (!work.searched[waiting].load(std::memory_order_seq_cst)) return;
    }
}

// The columns of an age as (il, ie): the employed ones first, and for each
// employed state only il = 1 when one il stands for all.
std::vector<std::pair<int32_t, int32_t>> columns_of(const PeriodProblem& m, int32_t& employed) {
    // An employed household's problem does not depend on the effective
    // labour it supplied before (only the benefit of the unemployed does),
    // and its starting hours are its own from the same column: its results
    // are identical for every il, so one il is solved and copied.
    const bool once = m.settings.workers_once;
    std::vector<std::pair<int32_t, int32_t>> columns;
    for (int32_t ie = ne; ie >= 2; --ie)
        for (int32_t il = 1; il <= (once ? 1 : m.grid.nl); ++il) columns.emplace_back(il, ie);
    employed = static_cast<int32_t>(columns.size());
    for (int32_t il = 1; il <= m.grid.nl; ++il) columns.emplace_back(il, 1);
    return columns;
}

} // namespace

void AgeWork::prepare(const PeriodProblem& m, int32_t age, int32_t team, AheadAge* ahead,
                      bool wanted) {
    gate_.close();
    int32_t employed = 0;
    const std::vector<std::pair<int32_t, int32_t>> columns = columns_of(m, employed);
    // The employed columns carry nearly all the work; with more threads
    // than columns they are cut into stretches, about a dozen for each
    // thread: a single cell can take many times longer than its
    // neighbours (a root search run to its limit), and short stretches
    // even that out.
    const int32_t stretches = team <= 1 ? 1 : std::clamp(12 * team / employed, 1, m.grid.nk);
    work_.clear();
    pieces_.clear();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int32_t n = static_cast<int32_t>(c) < employed ? stretches : 1;
        work_.emplace_back(m, columns[c].first, columns[c].second, age, n, ahead);
        for (int32_t s = 0; s < n; ++s) pieces_.emplace_back(static_cast<int32_t>(c), s);
    }
    // The costliest first: what is left at the end of an age is then
    // short. Before there are costs, the employed columns lead. The
    // unemployed columns go first when searches of the age below wait
    // for them; otherwise, being short, they are left for the end.
    std::vector<int64_t> piece_cost(pieces_.size());
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        const ColumnWork& w = work_[pieces_[p].first];
        piece_cost[p] = wanted && !w.col.employed ? std::numeric_limits<int64_t>::max()
                                                  : w.expected_cost(m, pieces_[p].second);
    }
    order_.resize(pieces_.size());
    for (std::size_t p = 0; p < order_.size(); ++p) order_[p] = static_cast<int32_t>(p);
    if (m.own.solved || age < nw)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int32_t a, int32_t b) { return piece_cost[a] > piece_cost[b]; });
    next_.store(0, std::memory_order_relaxed);
    remaining_.store(static_cast<int32_t>(pieces_.size()), std::memory_order_relaxed);
    unemployed_left_.store(m.grid.nl, std::memory_order_relaxed);
    gate_.open(age);
}

// Towards the end of the age, a search that has run long is what the age
// will wait for: helping it comes first.
AgeWork::Took AgeWork::take_piece(const PeriodProblem& m, HouseholdSolution& out, Task& task,
                                  int32_t team, int32_t age) {
    if (!gate_.enter(task.owner, age)) return Took::nothing;
    Took took = Took::nothing;
    {
        const int32_t n = static_cast<int32_t>(order_.size());
        if (team > 1 && n - next_.load(std::memory_order_relaxed) < 5 * team)
            desk_.help_long_search(remaining_, task.owner);
        const int32_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i < n) {
            const auto [c, stretch] = pieces_[order_[i]];
            const AheadWait wait{team > 1 ? &desk_ : nullptr, &remaining_, task.owner};
            search_stretch(m, task, work_[c], stretch, wait);
            settle(m, out, task, work_[c], stretch, wait);
            if (!work_[c].col.employed) unemployed_left_.fetch_sub(1, std::memory_order_release);
            took = remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1 ? Took::last_piece
                                                                           : Took::piece;
        }
    }
    gate_.leave(task.owner);
    return took;
}

void AgeWork::help_out(int32_t age, int32_t helper) {
    if (!gate_.enter(helper, age)) return;
    desk_.help_until_done(remaining_, helper);
    gate_.leave(helper);
}

} // namespace olgui
