#include "household/worker_cell.hpp"

#include "household/hours_ahead.hpp"
#include "household/preferences.hpp"
#include "parallel/help_desk.hpp"

namespace olgui {

namespace {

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

// The hours of the cell's candidate: lmin for the unemployed, and for a
// candidate that would need more than lmax (then the last one scored), the
// fixed hours where they are given, and otherwise the root of the
// optimality condition searched from lcell, the hours of the candidate
// before (in the first iteration from those of the next age). A search
// found ahead from the same start is taken as it is.
inline double candidate_hours(const ModelState& m, Task& task, const Column& col, double lcell,
                              const HoursAhead* ahead, int64_t& evaluations_ahead,
                              bool& last_candidate) {
    if (!col.employed) return m.lmin;
    if (col.fixed_hours) return m.labor0;
    const Cell& cell = task.cell;
    const double lneed = hours_needed(m, col.terms, cell.k, cell.kn);
    if (lneed >= m.lmax) {
        last_candidate = true;
        return m.lmin;
    }
    double lguess;
    if (m.q <= 1)
        lguess = col.it == ModelState::nw ? (lneed + m.lmax) / 2
                                          : m.lopt(cell.ia, col.il, col.ie, col.it + 1);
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
inline double candidate_value(const ModelState& m, const Column& col, int32_t ja, double c,
                              double l, double xn) {
    int32_t u;
    double om;
    place_next(m, col.xcount, xn, u, om);
    double val = UTILITY(m, c, l);
    for (int32_t je = 1; je <= ModelState::ne; ++je) {
        const double t = m.trans(col.ie, je);
        val = val + m.b * t * m.v(ja, u, je, col.it + 1) * om;
        val = val + (1 - om) * m.b * t * m.v(ja, u - 1, je, col.it + 1);
    }
    return val;
}

} // namespace

double search_hours(const ModelState& m, Task& task, const FocAgeTerms& terms, double lguess,
                    double lneed) {
    const HoursCondition& foc =
        task.condition.f.emplace(m, terms, task.cell, m.settings.fast_counts);
    const Helped<HoursCondition> shared{foc, task.desk, task.owner};
    double l;
    FIXPMN(lguess, {lneed, m.lmax}, shared, l, m.settings.fixpmn, &task.path);
    count_search(task);
    return l;
}

// The candidates ja from jstart on are taken in turn while the value
// rises; consumption at or below cmin ends them.
CellOutcome solve_cell(const ModelState& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart, const HoursAhead* ahead) {
    Cell& cell = task.cell;
    cell.il = col.il;
    cell.ie = col.ie;
    cell.it = col.it;
    cell.ia = ia;
    cell.k = m.kgrid(ia);
    const double k = cell.k;
    CellOutcome out;
    out.jstart = jstart;
    const int64_t evaluations_before = task.counters.foc_evaluations;
    int64_t evaluations_ahead = 0;
    double best = m.neginf;
    double lcell = m.lopt(ia, col.il, col.ie, col.it);
    for (int32_t ja = jstart; ja <= m.nk; ++ja) {
        ++out.cost;
        cell.ja = ja;
        cell.kn = m.kgrid(ja);
        const double kn = cell.kn;
        bool last_candidate = false;
        const double l =
            candidate_hours(m, task, col, lcell, ahead, evaluations_ahead, last_candidate);
        double c;
        double xn;
        if (!col.employed) {
            c = (1 + m.r) * k + m.gtr + m.wmin +
                (1 - m.tau) * m.theta * double(m.xgrid(col.il)) * m.w - kn;
            xn = m.xgrid(col.il);
        } else {
            // pay is (1 - tau) * w * prod(ie) * ef(it), pe is prod(ie) * ef(it)
            c = (1 + m.r) * k + m.gtr + col.terms.pay * l - kn;
            xn = col.terms.pe * l;
        }
        if (c <= m.cmin) break;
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

} // namespace olgui
