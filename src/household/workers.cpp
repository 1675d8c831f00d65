#include "household/workers.hpp"

#include "household/cell.hpp"
#include "household/columns.hpp"
#include "household/foc.hpp"
#include "household/help_desk.hpp"
#include "household/preferences.hpp"
#include "household/progress.hpp"
#include "toolbox/console_line.hpp"
#include "toolbox/fixpmn.hpp"
#include "toolbox/grid_count.hpp"
#include "toolbox/spin.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <omp.h>
#include <optional>
#include <utility>
#include <vector>

namespace olgui {

namespace {

// Everything one task needs to search the columns given to it.
struct Task {
    Cell cell;
    FixpmnPath path;
    WorkCounters counters;
    HelpDesk* desk = nullptr; // of the age, when it runs on several threads
    int32_t owner = 0;        // the thread, on that desk
    // The condition of the search under way, on cache lines of its own:
    // helpers read it while this task writes to the rest.
    struct alignas(64) Isolated {
        std::optional<HoursCondition> f;
    } condition;
};

// Upper point u and share om of next-age effective labour xn on xgrid; the
// two-point form is kept at both ends.
inline void place_next(const ModelState& m, const GridCounter<float>& count, double xn, int32_t& u,
                       double& om) {
    if (xn <= m.xmin)
        u = 2;
    else if (xn >= m.xmax)
        u = m.nl;
    else {
        u = 1 + count(xn);
        if (u > m.nl) u = m.nl;
        if (u < 2) u = 2; // only an undefined x lies above no point
    }
    om = (xn - double(m.xgrid(u - 1))) / m.xstep;
}

// What the search of one cell found, kept apart from the model state so
// that a cell can be solved before it is known to be needed.
struct CellOutcome {
    bool recorded = false;
    double v = 0;
    float c = 0;
    int32_t ja = 0;
    double l = 0;
    int32_t jstart = 0; // where the next cell's search begins
    int32_t cost = 0;   // evaluations of the hours condition, and candidates
};

// The parts of a column's work that are the same for all its cells.
struct Column {
    int32_t il, ie, it;
    bool employed;
    bool fixed_hours;
    FocAgeTerms terms; // of employed columns
    GridCounter<float> xcount;

    Column(const ModelState& m, int32_t il_, int32_t ie_, int32_t it_)
        : il(il_), ie(ie_), it(it_), employed(ie_ > 1), fixed_hours(m.scen == 3 || m.scen == 4),
          terms(employed ? FocAgeTerms(m, it_, ie_) : FocAgeTerms()),
          xcount(m.xgrid.view(), m.xmin, m.xstep, m.settings.fast_counts) {}
};

// Searches the next-period assets of cell ia from jstart upwards. Reads the
// model state only: the cell's own hours from earlier iterations serve as
// the first starting value and are not changed here.
CellOutcome solve_cell(const ModelState& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart) {
    const int32_t il = col.il, ie = col.ie, it = col.it;
    Cell& cell = task.cell;
    cell.il = il;
    cell.ie = ie;
    cell.it = it;
    cell.ia = ia;
    cell.k = m.kgrid(ia);
    const double k = cell.k;
    CellOutcome out;
    out.jstart = jstart;
    const int64_t evaluations_before = task.counters.foc_evaluations;
    double best = m.neginf;
    double lcell = m.lopt(ia, il, ie, it);
    for (int32_t ja = jstart; ja <= m.nk; ++ja) {
        ++out.cost;
        cell.ja = ja;
        cell.kn = m.kgrid(ja);
        const double kn = cell.kn;
        double l;
        bool last_candidate = false;
        if (!col.employed) {
            l = m.lmin;
        } else if (col.fixed_hours) {
            l = m.labor0;
        } else {
            double lneed = (kn - (1 + m.r) * k - m.gtr) / col.terms.pay;
            if (lneed < m.lmin) lneed = m.lmin;
            if (lneed >= m.lmax) {
                l = m.lmin;
                last_candidate = true;
            } else {
                double lguess;
                if (m.q <= 1)
                    lguess =
                        it == ModelState::nw ? (lneed + m.lmax) / 2 : m.lopt(ia, il, ie, it + 1);
                else
                    lguess = lcell;
                const HoursCondition& foc =
                    task.condition.f.emplace(m, col.terms, cell, m.settings.fast_counts);
                const SharedCondition shared{foc, task.desk, task.owner};
                ++task.counters.root_searches;
                FIXPMN(lguess, {lneed, m.lmax}, shared, l, m.settings.fixpmn, &task.path);
                task.counters.foc_evaluations += task.path.evaluations;
                task.counters.flat_checks += task.path.flat_checks;
                task.counters.steps_taken += task.path.steps;
                if (task.path.period > 0) ++task.counters.searches_cut;
                if (task.path.exhausted) {
                    ++task.counters.searches_at_limit;
                    task.counters.evaluations_at_limit += task.path.evaluations;
                }
            }
        }
        double c;
        double xn;
        if (!col.employed) {
            c = (1 + m.r) * k + m.gtr + m.wmin + (1 - m.tau) * m.theta * double(m.xgrid(il)) * m.w -
                kn;
            xn = m.xgrid(il);
        } else {
            // pay is (1 - tau) * w * prod(ie) * ef(it), pe is prod(ie) * ef(it)
            c = (1 + m.r) * k + m.gtr + col.terms.pay * l - kn;
            xn = col.terms.pe * l;
        }
        if (c <= m.cmin) break;
        int32_t u;
        double om;
        place_next(m, col.xcount, xn, u, om);
        double val = UTILITY(m, c, l);
        for (int32_t je = 1; je <= ModelState::ne; ++je) {
            const double t = m.trans(ie, je);
            val = val + m.b * t * m.v(ja, u, je, it + 1) * om;
            val = val + (1 - om) * m.b * t * m.v(ja, u - 1, je, it + 1);
        }
        if (val <= best) break;
        best = val;
        out.recorded = true;
        out.v = val;
        out.c = static_cast<float>(c);
        out.ja = ja;
        out.l = l;
        lcell = l;
        if (ja > 1) out.jstart = ja - 1;
        if (last_candidate) break;
    }
    out.cost += static_cast<int32_t>(task.counters.foc_evaluations - evaluations_before);
    return out;
}

void commit(ModelState& m, const Column& col, int32_t ia, const CellOutcome& out) {
    const int32_t il = col.il, ie = col.ie, it = col.it;
    if (col.employed && il == 1) m.search_cost(ia, ie, it) = out.cost;
    if (!out.recorded) {
        m.v(ia, il, ie, it) = m.neginf; // the rest keeps what it held
        return;
    }
    m.v(ia, il, ie, it) = out.v;
    m.copt(ia, il, ie, it) = out.c;
    m.kopt(ia, il, ie, it) = out.ja;
    m.lopt(ia, il, ie, it) = out.l;
}

// The cells of a column are searched in order, each from where the choice
// of the one before leaves off. To share a column among threads it is cut
// into stretches, and each stretch is searched at once from a guess of
// where its first search begins. The guesses are checked in order, as soon
// as the stretches before are: where one was wrong, cells are searched
// again from the right start until the chain of starts meets the guessed
// one; from there on the results stand. The outcome is that of one search
// after the other.
struct ColumnWork {
    Column col;
    int32_t stretches;
    std::vector<CellOutcome> out;            // of cell ia at ia - 1
    std::vector<int32_t> start;              // where the search of cell ia began
    std::vector<std::atomic<bool>> searched; // by stretch
    std::atomic<bool> checking{false};       // held by the one thread checking
    int32_t checked = 0;                     // stretches checked so far
    int32_t chain_start = 1;                 // the true start of the first unchecked cell

    ColumnWork(const ModelState& m, int32_t il, int32_t ie, int32_t it, int32_t stretches_)
        : col(m, il, ie, it), stretches(stretches_), out(m.nk), start(m.nk),
          searched(std::size_t(stretches_)) {}

    int32_t first_cell(int32_t stretch, int32_t nk) const {
        return 1 + static_cast<int32_t>(int64_t(nk) * stretch / stretches);
    }

    // What searching the stretch is likely to cost: what it cost in the
    // last iteration or, in the first, at the next age.
    int64_t expected_cost(const ModelState& m, int32_t stretch) const {
        const int32_t first = first_cell(stretch, m.nk), end = first_cell(stretch + 1, m.nk);
        if (!col.employed) return end - first;
        const int32_t age = m.q > 1 || col.it == ModelState::nw ? col.it : col.it + 1;
        int64_t cost = 0;
        for (int32_t ia = first; ia < end; ++ia) cost += m.search_cost(ia, col.ie, age);
        return cost;
    }
};

// Where the search of cell ia is likely to begin: below the choice of cell
// ia - 1 in the previous iteration, or at the next age in the first one.
int32_t guess_start(const ModelState& m, const Column& col, int32_t ia) {
    const int32_t k = m.q > 1 ? m.kopt(ia - 1, col.il, col.ie, col.it)
                              : m.kopt(ia - 1, col.il, col.ie, col.it + 1);
    return k > 1 ? k - 1 : 1;
}

void search_stretch(const ModelState& m, Task& task, ColumnWork& work, int32_t stretch) {
    const int32_t first = work.first_cell(stretch, m.nk);
    const int32_t end = work.first_cell(stretch + 1, m.nk);
    int32_t jstart = first == 1 ? 1 : guess_start(m, work.col, first);
    for (int32_t ia = first; ia < end; ++ia) {
        work.start[ia - 1] = jstart;
        work.out[ia - 1] = solve_cell(m, task, work.col, ia, jstart);
        jstart = work.out[ia - 1].jstart;
    }
}

void check_stretch(const ModelState& m, Task& task, ColumnWork& work, int32_t stretch) {
    int32_t jstart = work.chain_start;
    const int32_t end = work.first_cell(stretch + 1, m.nk);
    for (int32_t ia = work.first_cell(stretch, m.nk); ia < end; ++ia) {
        if (work.start[ia - 1] != jstart) {
            work.start[ia - 1] = jstart;
            work.out[ia - 1] = solve_cell(m, task, work.col, ia, jstart);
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
void settle(ModelState& m, Task& task, ColumnWork& work, int32_t stretch) {
    work.searched[stretch].store(true, std::memory_order_seq_cst);
    while (!work.checking.exchange(true, std::memory_order_seq_cst)) {
        while (work.checked < work.stretches && work.searched[work.checked].load())
            check_stretch(m, task, work, work.checked++);
        const int32_t waiting = work.checked; // the first stretch not yet searched
        if (waiting == work.stretches) {
            for (int32_t ia = 1; ia <= m.nk; ++ia) commit(m, work.col, ia, work.out[ia - 1]);
            work.checking.store(false, std::memory_order_seq_cst);
            return;
        }
        work.checking.store(false, std::memory_order_seq_cst);
        if (!work.searched[waiting].load(std::memory_order_seq_cst)) return;
    }
}

// Copies the column (il = 1, ie) of age it to every other il.
void spread_over_il(ModelState& m, int32_t ie, int32_t it) {
    for (int32_t il = 2; il <= m.nl; ++il) {
        copy_column(m.v, 1, ie, il, ie, it);
        copy_column(m.copt, 1, ie, il, ie, it);
        copy_column(m.kopt, 1, ie, il, ie, it);
        copy_column(m.lopt, 1, ie, il, ie, it);
    }
}

void print_block(ModelState& m, Console& console, int32_t it) {
    console.stage(Phase::workers, m.q, it);
    console.line(console_line("Compute Value Function of the Worker"));
    console.line(console_line("Iteration q:  ", m.q));
    console.line(console_line("iteration t: ", it));
    console.line(console_line("knew:   ", m.knew));
    console.line(console_line("nnew:   ", m.nnew));
    console.line(console_line("capital output coefficient: ",
                              std::pow(m.knew, 1 - m.alp) / std::pow(m.nbar, 1 - m.alp)));
    console.line(console_line("r:   ", m.r));
    console.line(console_line("gtr:   ", m.gtr));
    console.line(console_line("theta:   ", m.theta));
    console.line(console_line("scen: ", m.scen));
    print_runtime(m, console);
}

// The columns of one age, cut into stretches, as one thread sets them up
// for the team.
struct AgeWork {
    std::deque<ColumnWork> work;
    std::vector<std::pair<int32_t, int32_t>> pieces; // (column, stretch)
    std::vector<int32_t> order;                      // in which the pieces are taken
    std::atomic<int32_t> next{0};                    // the next piece to take
    std::atomic<int32_t> remaining{0};               // pieces not yet searched and checked
    HelpDesk desk;

    explicit AgeWork(int32_t threads) : desk(threads) {}

    void prepare(const ModelState& m, int32_t it, int32_t threads) {
        constexpr int32_t ne = ModelState::ne;
        // An employed household's problem does not depend on the effective
        // labour it supplied before (only the benefit of the unemployed
        // does), and its starting hours are its own from the same column:
        // its results are identical for every il, so one il is solved and
        // copied.
        const bool once = m.settings.workers_once;
        std::vector<std::pair<int32_t, int32_t>> columns; // (il, ie)
        for (int32_t ie = ne; ie >= 2; --ie)
            for (int32_t il = 1; il <= (once ? 1 : m.nl); ++il) columns.emplace_back(il, ie);
        const int32_t employed = static_cast<int32_t>(columns.size());
        for (int32_t il = 1; il <= m.nl; ++il) columns.emplace_back(il, 1);
        // The employed columns carry nearly all the work; with more threads
        // than columns they are cut into stretches, about a dozen for each
        // thread: a single cell can take many times longer than its
        // neighbours (a root search run to its limit), and short stretches
        // even that out.
        const int32_t stretches = threads <= 1 ? 1 : std::clamp(12 * threads / employed, 1, m.nk);
        work.clear();
        pieces.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int32_t n = static_cast<int32_t>(c) < employed ? stretches : 1;
            work.emplace_back(m, columns[c].first, columns[c].second, it, n);
            for (int32_t s = 0; s < n; ++s) pieces.emplace_back(static_cast<int32_t>(c), s);
        }
        // The costliest first: what is left at the end of an age is then
        // short. Before there are costs, the employed columns lead.
        std::vector<int64_t> cost(pieces.size());
        for (std::size_t p = 0; p < pieces.size(); ++p)
            cost[p] = work[pieces[p].first].expected_cost(m, pieces[p].second);
        order.resize(pieces.size());
        for (std::size_t p = 0; p < order.size(); ++p) order[p] = static_cast<int32_t>(p);
        if (m.q > 1 || it < ModelState::nw)
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b) { return cost[a] > cost[b]; });
        next.store(0, std::memory_order_relaxed);
        remaining.store(static_cast<int32_t>(pieces.size()), std::memory_order_relaxed);
        desk.reset(threads);
    }

    // One thread's share in a team of `team`: pieces while there are any,
    // then help for those still searching. The columns of one age read
    // only older ages and their own cells, so they are independent.
    void take_part(ModelState& m, Task& task, int32_t team) {
        const int32_t n = static_cast<int32_t>(order.size());
        while (true) {
            // Towards the end of the age, a search that has run long is
            // what the age will wait for: helping it comes first.
            if (team > 1 && n - next.load(std::memory_order_relaxed) < 5 * team)
                desk.help_long_search(remaining, task.owner);
            const int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= n) break;
            const auto [c, stretch] = pieces[order[i]];
            search_stretch(m, task, work[c], stretch);
            settle(m, task, work[c], stretch);
            remaining.fetch_sub(1, std::memory_order_release);
        }
        if (team > 1) desk.help_until_done(remaining, task.owner);
    }
};

// Copies the employed columns solved for il = 1 to the other il.
void finish_age(ModelState& m, int32_t it) {
    if (m.settings.workers_once)
        for (int32_t ie = 2; ie <= ModelState::ne; ++ie) spread_over_il(m, ie, it);
}

// Ages `from` down to `to`, with a progress block after each if there is a
// console. One team of threads does all the ages, waiting for each other
// between them: a team woken for every age would lose more time than the
// shorter ages take.
void solve_ages(ModelState& m, int32_t from, int32_t to, Console* console) {
    // With hours fixed there are no root searches, and an age takes less
    // time than a team takes to get going.
    const bool searches = !(m.scen == 3 || m.scen == 4);
    const int32_t threads = !searches                ? 1
                            : m.settings.threads > 0 ? m.settings.threads
                                                     : omp_get_max_threads();
    AgeWork age(threads);
    SpinBarrier barrier(threads);
    std::vector<std::unique_ptr<Task>> tasks(threads);
    for (auto& task : tasks) task = std::make_unique<Task>();
    // What thread 0 does alone may throw (memory, the console); the team
    // then stops at the next barrier and the exception goes on from here.
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto alone = [&](auto&& step) {
        if (failed.load(std::memory_order_relaxed)) return;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    };
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        // The team may be smaller than asked for.
        const int32_t team = omp_get_num_threads();
        barrier.resize(team);
        const int32_t me = omp_get_thread_num();
        tasks[me]->desk = team > 1 ? &age.desk : nullptr;
        tasks[me]->owner = me;
        for (int32_t it = from; it >= to; --it) {
            if (me == 0) alone([&] { age.prepare(m, it, team); });
            barrier.wait();
            if (failed.load(std::memory_order_relaxed)) break;
            age.take_part(m, *tasks[me], team);
            barrier.wait();
            if (me == 0)
                alone([&] {
                    finish_age(m, it);
                    if (console != nullptr) print_block(m, *console, it);
                });
        }
    }
    for (const auto& task : tasks) m.counters.add(task->counters);
    if (failure) std::rethrow_exception(failure);
}

} // namespace

void solve_worker_age(ModelState& m, int32_t it) {
    solve_ages(m, it, it, nullptr);
}

void solve_workers(ModelState& m, Console& console) {
    solve_ages(m, ModelState::nw, 1, &console);
}

} // namespace olgui
