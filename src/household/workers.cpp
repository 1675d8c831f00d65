#include "household/workers.hpp"

#include "household/cell.hpp"
#include "household/foc.hpp"
#include "household/preferences.hpp"
#include "household/progress.hpp"
#include "toolbox/console_line.hpp"
#include "toolbox/fixpmn.hpp"
#include "toolbox/grid_count.hpp"

#include <cmath>
#include <memory>
#include <omp.h>

namespace olgui {

namespace {

// Everything one task needs to search the columns given to it.
struct Task {
    Cell cell;
    FixpmnPath path;
    WorkCounters counters;
};

// Counts the evaluations of the condition it wraps.
struct CountedCondition {
    const HoursCondition& f;
    int64_t& n;
    double operator()(double l) const {
        ++n;
        return f(l);
    }
};

// Upper point u and share om of next-age effective labour xn on xgrid; the
// two-point form is kept at both ends.
inline void place_next(const ModelState& m, double xn, int32_t& u, double& om) {
    if (xn <= m.xmin)
        u = 2;
    else if (xn >= m.xmax)
        u = m.nl;
    else {
        const auto grid = m.xgrid.view();
        u = 1 + (m.settings.fast_counts ? count_not_above(grid, xn, m.xmin, m.xstep)
                                        : count_not_above_scan(grid, xn));
        if (u > m.nl) u = m.nl;
    }
    om = (xn - double(m.xgrid(u - 1))) / m.xstep;
}

void solve_column(ModelState& m, Task& task, int32_t il, int32_t ie, int32_t it) {
    Cell& cell = task.cell;
    cell.il = il;
    cell.ie = ie;
    cell.it = it;
    const bool employed = ie > 1;
    const bool fixed_hours = m.scen == 3 || m.scen == 4;
    const FocAgeTerms terms = employed && !fixed_hours ? FocAgeTerms(m, it, ie) : FocAgeTerms();
    const double prod = m.prod(ie), ef = m.ef(it);
    int32_t jstart = 1;
    for (int32_t ia = 1; ia <= m.nk; ++ia) {
        cell.ia = ia;
        cell.k = m.kgrid(ia);
        const double k = cell.k;
        m.v(ia, il, ie, it) = m.neginf;
        double best = m.neginf;
        for (int32_t ja = jstart; ja <= m.nk; ++ja) {
            cell.ja = ja;
            cell.kn = m.kgrid(ja);
            const double kn = cell.kn;
            double l;
            bool last_candidate = false;
            if (!employed) {
                l = m.lmin;
            } else if (fixed_hours) {
                l = m.labor0;
            } else {
                double lneed = (kn - (1 + m.r) * k - m.gtr) / ((1 - m.tau) * m.w * prod * ef);
                if (lneed < m.lmin) lneed = m.lmin;
                if (lneed >= m.lmax) {
                    l = m.lmin;
                    last_candidate = true;
                } else {
                    double lguess;
                    if (m.q <= 1)
                        lguess = it == ModelState::nw ? (lneed + m.lmax) / 2
                                                      : m.lopt(ia, il, ie, it + 1);
                    else
                        lguess = m.lopt(ia, il, ie, it);
                    const HoursCondition foc(m, terms, cell, m.settings.fast_counts);
                    ++task.counters.root_searches;
                    FIXPMN(lguess, {lneed, m.lmax},
                           CountedCondition{foc, task.counters.foc_evaluations}, l,
                           m.settings.fixpmn, &task.path);
                    task.counters.steps_taken += task.path.steps;
                    if (task.path.period > 0) ++task.counters.searches_cut;
                    if (task.path.period > 0 || task.path.steps == 999)
                        ++task.counters.searches_at_limit;
                }
            }
            double c;
            double xn;
            if (!employed) {
                c = (1 + m.r) * k + m.gtr + m.wmin +
                    (1 - m.tau) * m.theta * double(m.xgrid(il)) * m.w - kn;
                xn = m.xgrid(il);
            } else {
                c = (1 + m.r) * k + m.gtr + (1 - m.tau) * m.w * prod * ef * l - kn;
                xn = prod * ef * l;
            }
            if (c <= m.cmin) break;
            int32_t u;
            double om;
            place_next(m, xn, u, om);
            double val = UTILITY(m, c, l);
            for (int32_t je = 1; je <= ModelState::ne; ++je) {
                const double t = m.trans(ie, je);
                val = val + m.b * t * m.v(ja, u, je, it + 1) * om;
                val = val + (1 - om) * m.b * t * m.v(ja, u - 1, je, it + 1);
            }
            if (val <= best) break;
            best = val;
            m.v(ia, il, ie, it) = val;
            m.copt(ia, il, ie, it) = static_cast<float>(c);
            m.kopt(ia, il, ie, it) = ja;
            m.lopt(ia, il, ie, it) = l;
            if (ja > 1) jstart = ja - 1;
            if (last_candidate) break;
        }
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

} // namespace

void solve_workers(ModelState& m, Console& console) {
    const int32_t columns = m.nl * ModelState::ne;
    const int threads = m.settings.threads > 0 ? m.settings.threads : omp_get_max_threads();
    for (int32_t it = ModelState::nw; it >= 1; --it) {
        // The columns (il, ie) of one age read only older ages and their own
        // cells, so they are independent.
#pragma omp parallel num_threads(threads) if (threads != 1)
        {
            auto task = std::make_unique<Task>();
#pragma omp for schedule(dynamic, 1)
            for (int32_t col = 0; col < columns; ++col) {
                const int32_t ie = col % ModelState::ne + 1;
                const int32_t il = col / ModelState::ne + 1;
                solve_column(m, *task, il, ie, it);
            }
#pragma omp critical
            m.counters.add(task->counters);
        }
        print_block(m, console, it);
    }
}

} // namespace olgui
