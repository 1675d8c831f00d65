#include "household/hours_ahead.hpp"

#include "parallel/help_desk.hpp"

#include <algorithm>

namespace olgui {

AheadAge::AheadAge(int32_t nk, int32_t threads)
    : gate_(threads), state_(std::size_t(nk) * (ne - 1)), cells_(std::size_t(nk) * (ne - 1)) {}

// What the cells searched and chose the last time says where their
// searches will start and end. Worth it for an age whose costliest cell
// took a sizeable part (an eighth) of a thread's share of the age: the age
// then waits for single cells, and is best solved with all its searches
// found ahead. In other ages it would only add work, and every cell is
// dropped from the start.
void AheadAge::prepare(const PeriodProblem& m, int32_t age, int32_t team) {
    gate_.close();
    const int32_t nk = m.grid.nk;
    const HouseholdSolution& own = m.own;
    int64_t total = 0, costliest = 0;
    for (int32_t ie = 2; ie <= ne; ++ie)
        for (int32_t ia = 1; ia <= nk; ++ia) {
            total += own.search_cost(ia, ie, age);
            costliest = std::max<int64_t>(costliest, own.search_cost(ia, ie, age));
        }
    const bool worth_it = costliest * 8 * team >= total;
    order_.clear();
    for (int32_t ie = 2; ie <= ne; ++ie) {
        if (worth_it) terms_[ie] = FocAgeTerms(m, age, ie);
        for (int32_t ia = 1; ia <= nk; ++ia) {
            const std::size_t c = index(nk, ia, ie);
            state_[c].store(worth_it ? idle : dropped, std::memory_order_relaxed);
            if (!worth_it) continue;
            HoursAhead& h = cells_[c];
            h.count = 0;
            h.jstart = ia == 1 ? 1 : guess_start(own, 1, ie, age, ia);
            h.jend = std::min({nk, own.kopt(ia, 1, ie, age) + 1, h.jstart + HoursAhead::most - 1});
            h.lguess = own.lopt(ia, 1, ie, age);
            order_.push_back(static_cast<int32_t>(c));
        }
    }
    auto cost_of = [&](int32_t c) { return own.search_cost(c % nk + 1, c / nk + 2, age); };
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int32_t a, int32_t b) { return cost_of(a) > cost_of(b); });
    next_.store(0, std::memory_order_relaxed);
    left_.store(!order_.empty(), std::memory_order_relaxed);
    gate_.open(age);
}

bool AheadAge::run_next(const PeriodProblem& m, Task& task, int32_t age) {
    if (!gate_.enter(task.owner, age)) return false;
    bool took = false;
    {
        const int32_t n = static_cast<int32_t>(order_.size());
        const int32_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= n - 1) left_.store(false, std::memory_order_relaxed);
        if (i < n) {
            took = true;
            const int32_t c = order_[i];
            int32_t expected = idle;
            if (state_[c].compare_exchange_strong(expected, running, std::memory_order_acquire)) {
                search(m, task, cells_[c], c % m.grid.nk + 1, c / m.grid.nk + 2, age);
                state_[c].store(done, std::memory_order_release);
            }
        }
    }
    gate_.leave(task.owner);
    return took;
}

const HoursAhead* AheadAge::take(int32_t nk, int32_t ia, int32_t ie, int32_t jstart,
                                 const AheadWait& wait) {
    const std::size_t c = index(nk, ia, ie);
    std::atomic<int32_t>& at = state_[c];
    int32_t state = at.load(std::memory_order_acquire);
    if (state == dropped ||
        (state == idle && at.compare_exchange_strong(state, dropped, std::memory_order_acquire)))
        return nullptr;
    const HoursAhead& h = cells_[c];
    if (h.jstart != jstart) return nullptr;
    uint32_t turns = 0;
    while (state == running) {
        if (wait.desk == nullptr || !wait.desk->help_long_search(*wait.remaining, wait.me))
            spin_turn(turns);
        state = at.load(std::memory_order_acquire);
    }
    return state == done ? &h : nullptr;
}

int32_t AheadAge::candidates_ahead(int32_t nk, int32_t ia, int32_t ie) const {
    const std::size_t c = index(nk, ia, ie);
    const int32_t state = state_[c].load(std::memory_order_acquire);
    if (state != done && state != running) return -1;
    return std::max(0, cells_[c].jend - cells_[c].jstart + 1);
}

// The candidates from jstart to jend, each searched from the hours found
// for the one before, up to the first that needs more than lmax.
void AheadAge::search(const PeriodProblem& m, Task& task, HoursAhead& h, int32_t ia, int32_t ie,
                      int32_t age) {
    const FocAgeTerms& t = terms_[ie];
    Cell& cell = task.cell;
    cell.il = 1;
    cell.ie = ie;
    cell.it = age;
    cell.ia = ia;
    cell.k = m.grid.kgrid(ia);
    cell.transfer = transfer_to(m, ia, 1, ie, age);
    double lguess = h.lguess;
    int32_t n = 0;
    for (int32_t ja = h.jstart; ja <= h.jend; ++ja) {
        cell.ja = ja;
        cell.kn = m.grid.kgrid(ja);
        const double lneed = hours_needed(m, t, cell.k, cell.transfer, cell.kn);
        if (lneed >= m.par.lmax) break;
        const double l = search_hours(m, task, t, lguess, lneed);
        h.found[n++] = {lguess, l, task.path.evaluations};
        lguess = l;
    }
    h.count = n;
}

} // namespace olgui
