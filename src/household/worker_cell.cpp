#include "household/worker_cell.hpp"

#include "household/continuous_choice.hpp"
#include "household/hours_ahead.hpp"
#include "household/preferences.hpp"
#include "household/worker_budget.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olgui {

namespace {

// The hours of the cell's candidate: lmin for the unemployed, and for a
// candidate that would need more than lmax (then the last one scored), the
// fixed hours where they are given, and otherwise the root of the
// optimality condition searched from lcell, the hours of the candidate
// before (before the first solve, from those of the next age). A search
// found ahead from the same start is taken as it is.
inline double candidate_hours(const PeriodProblem& m, Task& task, const Column& col, double lcell,
                              const HoursAhead* ahead, int64_t& evaluations_ahead,
                              bool& last_candidate) {
    if (!col.employed) return m.grid.lmin;
    if (col.fixed_hours) return m.par.labor0;
    const Cell& cell = task.cell;
    const double lneed = hours_needed(m, col.terms, cell.k, cell.transfer, cell.kn);
    if (lneed >= m.par.lmax) {
        last_candidate = true;
        return m.grid.lmin;
    }
    double lguess;
    if (!m.own.solved)
        lguess = col.it == nw ? (lneed + m.par.lmax) / 2
                              : m.own.lopt(cell.ia, col.il, col.ie, col.it + 1);
    else
        lguess = lcell;
    const HoursAhead::Found* found = ahead ? ahead->find(cell.ja, lguess) : nullptr;
    if (found == nullptr) return search_hours(m, task, col.terms, lguess, lneed);
    evaluations_ahead += found->evaluations;
    ++task.counters.searches_found_ahead;
    return found->l;
}

// Utility now and the discounted value of the next age, whose effective
// labour xn lies between two points of xgrid.
inline double candidate_value(const PeriodProblem& m, const Column& col, int32_t ja, double c,
                              double l, double xn) {
    const GridSplit<double> next = split_on_grid<next_labour_ends>(col.xline, xn);
    const int32_t u = next.hi;
    const double om = next.om;
    const Array<double, 4>& v = m.later.at(1).v;
    const double b = m.par.b;
    double val = UTILITY(m.par, c, l);
    for (int32_t je = 1; je <= ne; ++je) {
        const double t = m.grid.trans(col.ie, je);
        val = val + b * t * v(ja, u, je, col.it + 1) * om;
        val = val + (1 - om) * b * t * v(ja, u - 1, je, col.it + 1);
    }
    return val;
}

// The candidates ja from jstart on, taken in turn while the value rises;
// consumption at or below cmin ends them, and so does a candidate whose
// hours(last) says it is the last. The best is recorded in out.
// The values of the candidates next to the best, where they were scored
// (NaN where not).
struct NextToBest {
    double below = std::numeric_limits<double>::quiet_NaN();
    double above = std::numeric_limits<double>::quiet_NaN();
};

template <class Hours>
inline void search_grid_points(const PeriodProblem& m, Cell& cell, const Column& col,
                               int32_t jstart, CellOutcome& out, Hours&& hours,
                               NextToBest* next = nullptr) {
    const Grids& g = m.grid;
    const double k = cell.k;
    double best = neginf;
    double before = std::numeric_limits<double>::quiet_NaN(); // the candidate's below
    for (int32_t ja = jstart; ja <= g.nk; ++ja) {
        ++out.cost;
        cell.ja = ja;
        cell.kn = g.kgrid(ja);
        const double kn = cell.kn;
        bool last_candidate = false;
        const double l = hours(last_candidate);
        const auto [c, xn] =
            worker_budget(m, col.terms, col.employed, col.il, k, cell.transfer, kn, l);
        if (c <= cmin) break;
        const double val = candidate_value(m, col, ja, c, l, xn);
        if (val <= best) {
            if (next != nullptr) next->above = val;
            break;
        }
        if (next != nullptr) next->below = before;
        before = val;
        best = val;
        out.recorded = true;
        out.v = val;
        out.c = static_cast<float>(c);
        out.ja = ja;
        out.l = l;
        out.kn = kn;
        if (ja > 1) out.jstart = ja - 1;
        if (last_candidate) break;
    }
}

// Consumption at no assets kept with the most hours the cell can work:
// what bounds the assets it can keep.
inline double most_consumption(const PeriodProblem& m, const Column& col, const Cell& cell) {
    const double lmost = !col.employed ? m.grid.lmin : col.fixed_hours ? m.par.labor0 : m.par.lmax;
    return worker_budget(m, col.terms, col.employed, col.il, cell.k, cell.transfer, 0, lmost).c;
}

// The continuous saving choice of a cell: the grid search with the
// tight hours, then the intervals beside its best point.
CellOutcome solve_cell_continuous(const PeriodProblem& m, Task& task, const Column& col,
                                  int32_t jstart) {
    const Grids& g = m.grid;
    Cell& cell = task.cell;
    const double k = cell.k;
    const int64_t evaluations_before = task.counters.foc_evaluations;
    CellOutcome out;
    out.jstart = jstart;
    const bool search_hours = col.employed && !col.fixed_hours;
    // The hours at assets kn, searched from those of the point before in
    // this cell's search (none before the first); infeasible: no value.
    bool have_start = false;
    double lstart = 0;
    auto hours_at = [&](double kn, bool& feasible) {
        feasible = true;
        if (!col.employed) return g.lmin;
        if (col.fixed_hours) return m.par.labor0;
        const double lneed = hours_needed(m, col.terms, k, cell.transfer, kn);
        if (lneed >= m.par.lmax) {
            feasible = false;
            return g.lmin;
        }
        cell.kn = kn;
        const double l =
            tight_hours(m, task, col.terms, have_start ? lstart : (lneed + m.par.lmax) / 2, lneed);
        have_start = true;
        lstart = l;
        return l;
    };
    NextToBest next;
    search_grid_points(
        m, cell, col, jstart, out,
        [&](bool& last_candidate) {
            bool feasible;
            const double l = hours_at(cell.kn, feasible);
            last_candidate = !feasible;
            return l;
        },
        &next);
    if (out.recorded) {
        const double kcap = most_consumption(m, col, cell);
        const GridLine<float> xline = col.xline;
        const double lbest = out.l;
        auto value_at = [&](double kn, double& c, double& l) {
            bool feasible;
            l = hours_at(kn, feasible);
            const WorkerBudget budget =
                worker_budget(m, col.terms, col.employed, col.il, k, cell.transfer, kn, l);
            c = budget.c;
            if (!feasible || c <= cmin) return neginf;
            const GridSplit<double> ks = place_assets(g, m.settings.fast_counts, kn);
            // The unemployed's own base is read as the grid model reads it.
            const GridSplit<double> xs = split_on_grid<next_labour_ends>(xline, budget.xn);
            const Array<double, 4>& v = m.later.at(1).v;
            return UTILITY(m.par, c, l) +
                   worker_expected_value(g, m.par.b, col.ie, ks, xs, false,
                                         [&](int32_t ka, int32_t il, int32_t je) {
                                             return v(ka, il, je, col.it + 1);
                                         });
        };
        const int32_t ja = out.ja;
        const double k0 = g.kgrid(ja), v0 = out.v;
        // Upwards first: the value is concave, so at most one side rises.
        for (const int32_t j : {ja + 1, ja - 1}) {
            if (j < 1 || j > g.nk) continue;
            have_start = search_hours;
            lstart = lbest;
            double c_last = 0, l_last = 0;
            auto value = [&](double kn) { return value_at(kn, c_last, l_last); };
            double kn, v;
            const double k1 = j > ja ? std::min(double(g.kgrid(j)), kcap) : double(g.kgrid(j));
            if (j > ja && !(k1 > k0)) continue; // the budget allows no more
            // The grid search's value at the far end, where that is the point.
            const double f1 = k1 != double(g.kgrid(j)) ? std::numeric_limits<double>::quiet_NaN()
                                                       : (j > ja ? next.above : next.below);
            if (best_beside(k0, v0, k1, value, kn, v, f1)) {
                out.v = v;
                out.kn = kn;
                out.c = static_cast<float>(c_last);
                out.l = l_last;
                break;
            }
        }
    }
    out.cost += static_cast<int32_t>(task.counters.foc_evaluations - evaluations_before);
    return out;
}

} // namespace

// The candidates ja from jstart on are taken in turn while the value
// rises; consumption at or below cmin ends them.
CellOutcome solve_cell(const PeriodProblem& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart, const HoursAhead* ahead) {
    const Grids& g = m.grid;
    Cell& cell = task.cell;
    cell.il = col.il;
    cell.ie = col.ie;
    cell.it = col.it;
    cell.ia = ia;
    cell.k = g.kgrid(ia);
    cell.transfer = transfer_to(m, ia, col.il, col.ie, col.it);
    if (m.par.assets == AssetChoice::continuous) return solve_cell_continuous(m, task, col, jstart);
    CellOutcome out;
    out.jstart = jstart;
    const int64_t evaluations_before = task.counters.foc_evaluations;
    int64_t evaluations_ahead = 0;
    // From the hours of the best candidate so far, before the first from
    // those of the last solve.
    const double lcell = m.own.lopt(ia, col.il, col.ie, col.it);
    search_grid_points(m, cell, col, jstart, out, [&](bool& last_candidate) {
        return candidate_hours(m, task, col, out.recorded ? out.l : lcell, ahead, evaluations_ahead,
                               last_candidate);
    });
    out.cost += static_cast<int32_t>(task.counters.foc_evaluations - evaluations_before +
                                     evaluations_ahead);
    return out;
}

void commit(HouseholdSolution& out, const Column& col, int32_t ia, const CellOutcome& outcome) {
    const int32_t il = col.il, ie = col.ie, it = col.it;
    if (col.employed && il == 1) out.search_cost(ia, ie, it) = outcome.cost;
    if (!outcome.recorded) {
        out.v(ia, il, ie, it) = neginf; // the rest keeps what it held
        return;
    }
    out.v(ia, il, ie, it) = outcome.v;
    out.copt(ia, il, ie, it) = outcome.c;
    out.kopt(ia, il, ie, it) = outcome.ja;
    out.lopt(ia, il, ie, it) = outcome.l;
    if (out.continuous()) out.kn(ia, il, ie, it) = outcome.kn;
}

} // namespace olgui
