#include "household/worker_cell.hpp"

#include "household/hours_ahead.hpp"
#include "household/preferences.hpp"
#include "household/worker_budget.hpp"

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
    const double lneed = hours_needed(m, col.terms, cell.k, cell.kn);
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
    const double k = cell.k;
    CellOutcome out;
    out.jstart = jstart;
    const int64_t evaluations_before = task.counters.foc_evaluations;
    int64_t evaluations_ahead = 0;
    double best = neginf;
    double lcell = m.own.lopt(ia, col.il, col.ie, col.it);
    for (int32_t ja = jstart; ja <= g.nk; ++ja) {
        ++out.cost;
        cell.ja = ja;
        cell.kn = g.kgrid(ja);
        const double kn = cell.kn;
        bool last_candidate = false;
        const double l =
            candidate_hours(m, task, col, lcell, ahead, evaluations_ahead, last_candidate);
        const auto [c, xn] = worker_budget(m, col.terms, col.employed, col.il, k, kn, l);
        if (c <= cmin) break;
        const double val = candidate_value(m, col, ja, c, l, xn);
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
}

} // namespace olgui
