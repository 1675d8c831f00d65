/*
 * Solves one period's households by cutting its ages into columns that a team of threads draws
 * from a shared counter, costliest first. The last age is solved beforehand on the calling thread,
 * and columns that copy another are filled once the team is done, as their source must be
 * complete. The threads write to one solution, each column having a single writer, and keep
 * scratch state and counters in a Task of their own.
 */
#include "household/period_at_once.hpp"

#include "household/retirees.hpp"
#include "household/worker_cell.hpp"
#include "household/workers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <omp.h>
#include <vector>

namespace olgui {

namespace {

// One column (il, ie) of age it: what is solved as a piece.
struct Piece {
    int32_t il, ie, it;
    int64_t cost; // expected, from the last solve
};

std::vector<Piece> pieces_of(const PeriodProblem& m, int32_t oldest) {
    const Settings& set = m.settings;
    const int32_t nk = m.grid.nk, nl = m.grid.nl;
    std::vector<Piece> pieces;
    for (int32_t it = std::min(oldest, nages - 1); it >= nw + 1; --it)
        for (int32_t ie = 1; ie <= (set.retirees_once ? 1 : ne); ++ie)
            for (int32_t il = 1; il <= (set.retirees_once ? 1 : nl); ++il)
                pieces.push_back({il, ie, it, nk});
    for (int32_t it = std::min(oldest, nw); it >= 1; --it) {
        // The unemployed (ie = 1) are left to the loop below: their benefit base depends on il, so
        // workers_once does not reduce them to one column.
        for (int32_t ie = 2; ie <= ne; ++ie) {
            // commit records search_cost for il = 1 alone, so each il of this (ie, it) gets the
            // same estimate: costs of 4, 9 and 7 over three cells give 20.
            int64_t cost = 0;
            for (int32_t ia = 1; ia <= nk; ++ia) cost += m.own.search_cost(ia, ie, it);
            for (int32_t il = 1; il <= (set.workers_once ? 1 : nl); ++il)
                pieces.push_back({il, ie, it, std::max<int64_t>(cost, nk)});
        }
        for (int32_t il = 1; il <= nl; ++il) pieces.push_back({il, 1, it, nk});
    }
    // The costliest first: what is left at the end is then short.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.cost > b.cost; });
    return pieces;
}

// The cells of a working column in order, each search starting where the
// choice of the cell before leaves off.
void solve_worker_column(const PeriodProblem& m, HouseholdSolution& out, Task& task,
                         const Piece& p) {
    const Column col(m, p.il, p.ie, p.it);
    int32_t jstart = 1;
    double cash_before = -std::numeric_limits<double>::infinity();
    for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
        // As for the retirees: a cell left less than the one before by a
        // transfer searches afresh.
        const double cash =
            (1 + m.price.r) * m.grid.kgrid(ia) + transfer_to(m, ia, p.il, p.ie, p.it);
        if (cash < cash_before) jstart = 1;
        cash_before = cash;
        const CellOutcome cell = solve_cell(m, task, col, ia, jstart, nullptr);
        // One below the best point, if that was above 1: a choice of ja = 7 starts the next cell
        // at 6. A cell that records nothing hands on the start it was given.
        jstart = cell.jstart;
        commit(out, col, ia, cell);
    }
}

} // namespace

void solve_period_at_once(const PeriodProblem& m, HouseholdSolution& out, WorkCounters& counters,
                          int32_t oldest) {
    if (oldest >= nages) solve_last_retirement_age(m, out);
    const std::vector<Piece> pieces = pieces_of(m, oldest);
    const int32_t threads = m.settings.threads > 0 ? m.settings.threads : omp_get_max_threads();
    std::vector<std::unique_ptr<Task>> tasks(std::size_t(std::max(threads, 1)));
    for (auto& t : tasks) t = std::make_unique<Task>();
    // Each fetch_add hands out an index once. Relaxed order is enough, as pieces is complete
    // before the team starts and is only read by it.
    std::atomic<int32_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const int32_t n = static_cast<int32_t>(pieces.size());
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        Task& task = *tasks[std::size_t(omp_get_thread_num())];
        for (int32_t i; !failed.load(std::memory_order_relaxed) &&
                        (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
            const Piece& p = pieces[std::size_t(i)];
            // An exception may not leave an OpenMP region, so the first is kept for later. The
            // flag only stops threads from drawing more pieces; columns already begun run on.
            try {
                if (p.it > nw)
                    solve_retiree_column(m, out, p.il, p.ie, p.it);
                else
                    solve_worker_column(m, out, task, p);
            } catch (...) {
#pragma omp critical(olgui_period_failure)
                if (!failure) failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    }
    // Work done before a failure is still counted, while the rethrow comes ahead of the copies.
    for (const auto& t : tasks) counters.add(t->counters);
    if (failure) std::rethrow_exception(failure);
    for (int32_t it = std::min(oldest, nages - 1); it >= nw + 1; --it)
        if (m.settings.retirees_once) copy_retiree_column(out, it);
    for (int32_t it = std::min(oldest, nw); it >= 1; --it)
        spread_employed_columns(m.settings, out, it);
}

} // namespace olgui
