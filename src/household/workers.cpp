#include "household/workers.hpp"

#include "household/cell.hpp"
#include "household/columns.hpp"
#include "household/foc.hpp"
#include "household/help_desk.hpp"
#include "household/preferences.hpp"
#include "household/progress.hpp"
#include "household/worker_budget.hpp"
#include "toolbox/console_line.hpp"
#include "toolbox/fixpmn.hpp"
#include "toolbox/grid_split.hpp"
#include "toolbox/scenario.hpp"
#include "toolbox/spin.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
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

// The fewest hours that keep consumption from being negative, at least lmin.
inline double hours_needed(const ModelState& m, const FocAgeTerms& terms, double k, double kn) {
    double lneed = (kn - (1 + m.r) * k - m.gtr) / terms.pay;
    if (lneed < m.lmin) lneed = m.lmin;
    return lneed;
}

// Adds the root search the task has just made to its counters.
inline void count_search(Task& task) {
    ++task.counters.root_searches;
    task.counters.foc_evaluations += task.path.evaluations;
    task.counters.flat_checks += task.path.flat_checks;
    task.counters.steps_taken += task.path.steps;
    if (task.path.period > 0) ++task.counters.searches_cut;
    if (task.path.exhausted) {
        ++task.counters.searches_at_limit;
        task.counters.evaluations_at_limit += task.path.evaluations;
    }
}

// The hours an employed cell's root searches found before the cell itself
// came up: its searches need only the unemployed households' policies of
// the later ages and the cell's hours from the last iteration, so they can
// run while the age above is still being solved. A result is taken only
// for the same candidate and the same starting hours, and the search is
// then the very one the cell would have made.
struct HoursAhead {
    static constexpr int32_t most = 8;               // candidates kept a cell
    enum : int32_t { idle, running, done, dropped }; // a cell's state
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
    GridLine<float> xline;

    Column(const ModelState& m, int32_t il_, int32_t ie_, int32_t it_)
        : il(il_), ie(ie_), it(it_), employed(ie_ > 1), fixed_hours(hours_given(m.scen)),
          terms(employed ? FocAgeTerms(m, it_, ie_) : FocAgeTerms()),
          xline(m.xgrid.view(), m.xmin, m.xmax, m.xstep, m.settings.fast_counts) {}
};

// Searches the next-period assets of cell ia from jstart upwards. Reads the
// model state only: the cell's own hours from earlier iterations serve as
// the first starting value and are not changed here.
CellOutcome solve_cell(const ModelState& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart, const HoursAhead* ahead) {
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
    int64_t evaluations_ahead = 0;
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
            const double lneed = hours_needed(m, col.terms, k, kn);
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
                const HoursAhead::Found* found = ahead ? ahead->find(ja, lguess) : nullptr;
                if (found != nullptr) {
                    l = found->l;
                    evaluations_ahead += found->evaluations;
                    ++task.counters.searches_found_ahead;
                } else {
                    const HoursCondition& foc =
                        task.condition.f.emplace(m, col.terms, cell, m.settings.fast_counts);
                    const SharedCondition shared{foc, task.desk, task.owner};
                    FIXPMN(lguess, {lneed, m.lmax}, shared, l, m.settings.fixpmn, &task.path);
                    count_search(task);
                }
            }
        }
        const auto [c, xn] = worker_budget(m, col.terms, col.employed, il, k, kn, l);
        if (c <= m.cmin) break;
        const GridSplit<double> next = split_on_grid<next_labour_ends>(col.xline, xn);
        const int32_t u = next.hi;
        const double om = next.om;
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
    out.cost += static_cast<int32_t>(task.counters.foc_evaluations - evaluations_before +
                                     evaluations_ahead);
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

// Where the search of cell ia of column (il, ie) at age it is likely to
// begin: below the choice of cell ia - 1 in the previous iteration, or at
// the next age in the first one.
int32_t guess_start(const ModelState& m, int32_t il, int32_t ie, int32_t it, int32_t ia) {
    const int32_t k = m.q > 1 ? m.kopt(ia - 1, il, ie, it) : m.kopt(ia - 1, il, ie, it + 1);
    return k > 1 ? k - 1 : 1;
}

// The searches found ahead for the employed cells of one age. Set up by one
// thread while none of the team works on them; the cells are then taken in
// falling order of what they cost in the last iteration.
struct AheadAge {
    EntryGate gate;                                    // open for the age whose cells are out
    std::array<FocAgeTerms, ModelState::ne + 1> terms; // by employed state
    // Of the cells (ia, ie), at (ia - 1) + nk (ie - 2); a cell that is not
    // searched ahead is dropped from the start.
    std::vector<std::atomic<int32_t>> state;
    std::vector<HoursAhead> cells;
    std::vector<int32_t> order;
    std::atomic<int32_t> next{0};
    std::atomic<bool> left{false};

    AheadAge(int32_t nk, int32_t threads)
        : gate(threads), state(std::size_t(nk) * (ModelState::ne - 1)),
          cells(std::size_t(nk) * (ModelState::ne - 1)) {}

    // Whether cells may be left to take: a look without going in.
    bool may_have_cells() const { return left.load(std::memory_order_relaxed); }

    static std::size_t index(int32_t nk, int32_t ia, int32_t ie) {
        return std::size_t(ia - 1) + std::size_t(nk) * std::size_t(ie - 2);
    }

    // For the age `age` of an iteration after the first, before the age
    // above it is solved, for a team of `team`: what the cells searched and
    // chose the last time says where their searches will start and end.
    // Worth it for an age whose costliest cell took a sizeable part (an
    // eighth) of a thread's share of the age: the age then waits for single
    // cells, and is best solved with all its searches found ahead. In other
    // ages it would only add work.
    void prepare(const ModelState& m, int32_t age, int32_t team) {
        gate.close();
        const int32_t nk = m.nk;
        int64_t total = 0, costliest = 0;
        for (int32_t ie = 2; ie <= ModelState::ne; ++ie)
            for (int32_t ia = 1; ia <= nk; ++ia) {
                total += m.search_cost(ia, ie, age);
                costliest = std::max<int64_t>(costliest, m.search_cost(ia, ie, age));
            }
        const bool worth_it = costliest * 8 * team >= total;
        order.clear();
        for (int32_t ie = 2; ie <= ModelState::ne; ++ie) {
            if (worth_it) terms[ie] = FocAgeTerms(m, age, ie);
            for (int32_t ia = 1; ia <= nk; ++ia) {
                const std::size_t c = index(nk, ia, ie);
                state[c].store(worth_it ? HoursAhead::idle : HoursAhead::dropped,
                               std::memory_order_relaxed);
                if (!worth_it) continue;
                HoursAhead& h = cells[c];
                h.count = 0;
                h.jstart = ia == 1 ? 1 : guess_start(m, 1, ie, age, ia);
                h.jend =
                    std::min({nk, m.kopt(ia, 1, ie, age) + 1, h.jstart + HoursAhead::most - 1});
                h.lguess = m.lopt(ia, 1, ie, age);
                order.push_back(static_cast<int32_t>(c));
            }
        }
        auto cost_of = [&](int32_t c) { return m.search_cost(c % nk + 1, c / nk + 2, age); };
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return cost_of(a) > cost_of(b); });
        next.store(0, std::memory_order_relaxed);
        left.store(!order.empty(), std::memory_order_relaxed);
        gate.open(age);
    }

    // Searches the next cell not yet taken, of age `age`; false when there
    // is none.
    bool run_next(const ModelState& m, Task& task, int32_t age) {
        if (!gate.enter(task.owner, age)) return false;
        bool took = false;
        {
            const int32_t n = static_cast<int32_t>(order.size());
            const int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= n - 1) left.store(false, std::memory_order_relaxed);
            if (i < n) {
                took = true;
                const int32_t c = order[i];
                int32_t expected = HoursAhead::idle;
                if (state[c].compare_exchange_strong(expected, HoursAhead::running,
                                                     std::memory_order_acquire)) {
                    search(m, task, cells[c], c % m.nk + 1, c / m.nk + 2, age);
                    state[c].store(HoursAhead::done, std::memory_order_release);
                }
            }
        }
        gate.leave(task.owner);
        return took;
    }

  private:
    void search(const ModelState& m, Task& task, HoursAhead& h, int32_t ia, int32_t ie,
                int32_t age) {
        const FocAgeTerms& t = terms[ie];
        Cell& cell = task.cell;
        cell.il = 1;
        cell.ie = ie;
        cell.it = age;
        cell.ia = ia;
        cell.k = m.kgrid(ia);
        double lguess = h.lguess;
        int32_t n = 0;
        for (int32_t ja = h.jstart; ja <= h.jend; ++ja) {
            cell.ja = ja;
            cell.kn = m.kgrid(ja);
            const double lneed = hours_needed(m, t, cell.k, cell.kn);
            if (lneed >= m.lmax) break;
            const HoursCondition& foc =
                task.condition.f.emplace(m, t, cell, m.settings.fast_counts);
            const SharedCondition shared{foc, task.desk, task.owner};
            double l;
            FIXPMN(lguess, {lneed, m.lmax}, shared, l, m.settings.fixpmn, &task.path);
            count_search(task);
            h.found[n++] = {lguess, l, task.path.evaluations};
            lguess = l;
        }
        h.count = n;
    }
};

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
    AheadAge* ahead;                         // searches found ahead for the column's cells, if any
    std::vector<CellOutcome> out;            // of cell ia at ia - 1
    std::vector<int32_t> start;              // where the search of cell ia began
    std::vector<std::atomic<bool>> searched; // by stretch
    std::atomic<bool> checking{false};       // held by the one thread checking
    int32_t checked = 0;                     // stretches checked so far
    int32_t chain_start = 1;                 // the true start of the first unchecked cell

    ColumnWork(const ModelState& m, int32_t il, int32_t ie, int32_t it, int32_t stretches_,
               AheadAge* ahead_)
        : col(m, il, ie, it), stretches(stretches_),
          ahead(ie > 1 && il == 1 && !col.fixed_hours ? ahead_ : nullptr), out(m.nk), start(m.nk),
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
        for (int32_t ia = first; ia < end; ++ia) {
            // A cell whose searches are found, or being found, ahead costs
            // little more than its candidates.
            const std::size_t c = AheadAge::index(m.nk, ia, col.ie);
            const int32_t state = ahead != nullptr ? ahead->state[c].load(std::memory_order_acquire)
                                                   : HoursAhead::dropped;
            cost += state == HoursAhead::done || state == HoursAhead::running
                        ? std::max(0, ahead->cells[c].jend - ahead->cells[c].jstart + 1)
                        : m.search_cost(ia, col.ie, age);
        }
        return cost;
    }
};

// What a thread needs to wait for a search being found ahead, helping
// long searches meanwhile.
struct AheadWait {
    HelpDesk* desk;
    const std::atomic<int32_t>* remaining;
    int32_t me;
};

// What was found ahead for cell ia searched from jstart, once it is there;
// none when nothing was, or not from there. A cell nobody has taken up yet
// is not searched ahead any more.
const HoursAhead* found_ahead(const ModelState& m, const ColumnWork& work, int32_t ia,
                              int32_t jstart, const AheadWait& wait) {
    if (work.ahead == nullptr) return nullptr;
    const std::size_t c = AheadAge::index(m.nk, ia, work.col.ie);
    std::atomic<int32_t>& at = work.ahead->state[c];
    int32_t state = at.load(std::memory_order_acquire);
    if (state == HoursAhead::dropped ||
        (state == HoursAhead::idle &&
         at.compare_exchange_strong(state, HoursAhead::dropped, std::memory_order_acquire)))
        return nullptr;
    const HoursAhead& h = work.ahead->cells[c];
    if (h.jstart != jstart) return nullptr;
    uint32_t turns = 0;
    while (state == HoursAhead::running) {
        if (wait.desk == nullptr || !wait.desk->help_long_search(*wait.remaining, wait.me))
            spin_turn(turns);
        state = at.load(std::memory_order_acquire);
    }
    return state == HoursAhead::done ? &h : nullptr;
}

void search_stretch(const ModelState& m, Task& task, ColumnWork& work, int32_t stretch,
                    const AheadWait& wait) {
    const int32_t first = work.first_cell(stretch, m.nk);
    const int32_t end = work.first_cell(stretch + 1, m.nk);
    int32_t jstart = first == 1 ? 1 : guess_start(m, work.col.il, work.col.ie, work.col.it, first);
    for (int32_t ia = first; ia < end; ++ia) {
        work.start[ia - 1] = jstart;
        work.out[ia - 1] =
            solve_cell(m, task, work.col, ia, jstart, found_ahead(m, work, ia, jstart, wait));
        jstart = work.out[ia - 1].jstart;
    }
}

void check_stretch(const ModelState& m, Task& task, ColumnWork& work, int32_t stretch,
                   const AheadWait& wait) {
    int32_t jstart = work.chain_start;
    const int32_t end = work.first_cell(stretch + 1, m.nk);
    for (int32_t ia = work.first_cell(stretch, m.nk); ia < end; ++ia) {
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
void settle(ModelState& m, Task& task, ColumnWork& work, int32_t stretch, const AheadWait& wait) {
    work.searched[stretch].store(true, std::memory_order_seq_cst);
    while (!work.checking.exchange(true, std::memory_order_seq_cst)) {
        while (work.checked < work.stretches && work.searched[work.checked].load())
            check_stretch(m, task, work, work.checked++, wait);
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
    EntryGate gate; // open for the age whose pieces are out
    std::deque<ColumnWork> work;
    std::vector<std::pair<int32_t, int32_t>> pieces; // (column, stretch)
    std::vector<int32_t> order;                      // in which the pieces are taken
    std::atomic<int32_t> next{0};                    // the next piece to take
    std::atomic<int32_t> remaining{0};               // pieces not yet searched and checked
    std::atomic<int32_t> unemployed_left{0};         // unemployed columns not yet committed
    HelpDesk desk;

    explicit AgeWork(int32_t threads) : gate(threads), desk(threads) {}

    // `wanted`: whether searches of the age below wait for the unemployed
    // columns of this one.
    void prepare(const ModelState& m, int32_t age, int32_t threads, AheadAge* ahead, bool wanted) {
        gate.close();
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
            work.emplace_back(m, columns[c].first, columns[c].second, age, n, ahead);
            for (int32_t s = 0; s < n; ++s) pieces.emplace_back(static_cast<int32_t>(c), s);
        }
        // The costliest first: what is left at the end of an age is then
        // short. Before there are costs, the employed columns lead. The
        // unemployed columns go first when searches of the age below wait
        // for them; otherwise, being short, they are left for the end.
        std::vector<int64_t> piece_cost(pieces.size());
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const ColumnWork& w = work[pieces[p].first];
            piece_cost[p] = wanted && !w.col.employed ? std::numeric_limits<int64_t>::max()
                                                      : w.expected_cost(m, pieces[p].second);
        }
        order.resize(pieces.size());
        for (std::size_t p = 0; p < order.size(); ++p) order[p] = static_cast<int32_t>(p);
        if (m.q > 1 || age < ModelState::nw)
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b) { return piece_cost[a] > piece_cost[b]; });
        next.store(0, std::memory_order_relaxed);
        remaining.store(static_cast<int32_t>(pieces.size()), std::memory_order_relaxed);
        unemployed_left.store(m.nl, std::memory_order_relaxed);
        gate.open(age);
    }

    enum class Took { nothing, piece, last_piece };

    // One piece of age `age` for a thread in a team of `team`, if one is
    // left. Towards the end of the age, a search that has run long is what
    // the age will wait for: helping it comes first.
    Took take_piece(ModelState& m, Task& task, int32_t team, int32_t age) {
        if (!gate.enter(task.owner, age)) return Took::nothing;
        Took took = Took::nothing;
        {
            const int32_t n = static_cast<int32_t>(order.size());
            if (team > 1 && n - next.load(std::memory_order_relaxed) < 5 * team)
                desk.help_long_search(remaining, task.owner);
            const int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i < n) {
                const auto [c, stretch] = pieces[order[i]];
                const AheadWait wait{team > 1 ? &desk : nullptr, &remaining, task.owner};
                search_stretch(m, task, work[c], stretch, wait);
                settle(m, task, work[c], stretch, wait);
                if (!work[c].col.employed) unemployed_left.fetch_sub(1, std::memory_order_release);
                took = remaining.fetch_sub(1, std::memory_order_acq_rel) == 1 ? Took::last_piece
                                                                              : Took::piece;
            }
        }
        gate.leave(task.owner);
        return took;
    }

    // Helps those still searching until the age is done.
    void help_out(int32_t age, int32_t helper) {
        if (!gate.enter(helper, age)) return;
        desk.help_until_done(remaining, helper);
        gate.leave(helper);
    }

    bool unemployed_done(int32_t age) const {
        return gate.round() != age || unemployed_left.load(std::memory_order_acquire) == 0;
    }
};

// Copies the employed columns solved for il = 1 to the other il.
void finish_age(ModelState& m, int32_t it) {
    if (m.settings.workers_once)
        for (int32_t ie = 2; ie <= ModelState::ne; ++ie) spread_over_il(m, ie, it);
}

// Ages `from` down to `to`, with a progress block after each if there is a
// console. One team of threads does all the ages. The thread that finishes
// an age's last piece closes the age and opens the next, while the others
// go on: with searches found ahead, a thread may still be searching for the
// age below when the age above closes.
void solve_ages(ModelState& m, int32_t from, int32_t to, Console* console) {
    // With hours fixed there are no root searches, and an age takes less
    // time than a team takes to get going.
    const bool searches = !hours_given(m.scen);
    const int32_t threads = !searches                ? 1
                            : m.settings.threads > 0 ? m.settings.threads
                                                     : omp_get_max_threads();
    AgeWork age(threads);
    // Searches found ahead need the cells' hours of the last iteration, and
    // pay only with others to share the work; three ages can be in use at
    // once: the one solved, the one below and one still left over.
    std::vector<std::unique_ptr<AheadAge>> ahead;
    if (threads > 1 && m.q > 1 && m.settings.workers_once && m.settings.hours_ahead)
        for (int32_t i = 0; i < 3; ++i) ahead.push_back(std::make_unique<AheadAge>(m.nk, threads));
    auto ahead_of = [&](int32_t it) -> AheadAge* {
        return !ahead.empty() && it >= to ? ahead[std::size_t(it % 3)].get() : nullptr;
    };
    std::vector<std::unique_ptr<Task>> tasks(threads);
    for (auto& task : tasks) task = std::make_unique<Task>();
    // The age whose pieces are out, below `to` once all are done.
    std::atomic<int32_t> current{from + 1};
    // What one thread does alone may throw (memory, the console); the team
    // then stops and the exception goes on from here.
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
    int32_t team = 1;
    auto open = [&](int32_t it) {
        AheadAge* below = ahead_of(it - 1);
        if (below != nullptr) below->prepare(m, it - 1, team);
        // The first age has nothing found ahead: there was no age above.
        age.prepare(m, it, team, it < from ? ahead_of(it) : nullptr,
                    below != nullptr && below->may_have_cells());
        current.store(it, std::memory_order_release);
    };
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const int32_t me = omp_get_thread_num();
        // The team may be smaller than asked for.
#pragma omp single
        {
            team = omp_get_num_threads();
            age.desk.reset(team);
            alone([&] { open(from); });
        }
        Task& task = *tasks[me];
        task.desk = team > 1 ? &age.desk : nullptr;
        task.owner = me;
        uint32_t turns = 0;
        while (!failed.load(std::memory_order_relaxed)) {
            const int32_t it = current.load(std::memory_order_acquire);
            if (it < to) break;
            // The searches of the age below come first, once they can
            // start: that age will wait for them, while this one's cells
            // mostly have theirs already.
            AheadAge* below = ahead_of(it - 1);
            const bool can_start = below != nullptr && age.unemployed_done(it);
            if (can_start && below->may_have_cells() && below->run_next(m, task, it - 1)) continue;
            const AgeWork::Took took = age.take_piece(m, task, team, it);
            if (took == AgeWork::Took::last_piece) {
                alone([&] {
                    finish_age(m, it);
                    if (console != nullptr) print_block(m, *console, it);
                    if (it > to) open(it - 1);
                });
                if (it == to || failed.load(std::memory_order_relaxed))
                    current.store(to - 1, std::memory_order_release);
                continue;
            }
            if (took == AgeWork::Took::piece) continue;
            // Nothing left to take: help with what is still running, unless
            // the searches of the age below are about to be free to start.
            if (team > 1 && (below == nullptr || can_start)) age.help_out(it, me);
            spin_turn(turns);
        }
    }
    for (const auto& task : tasks) m.counters.add(task->counters);
    if (failure) std::rethrow_exception(failure);
}

} // namespace

void solve_workers(ModelState& m, Console& console) {
    solve_ages(m, ModelState::nw, 1, &console);
}

} // namespace olgui
