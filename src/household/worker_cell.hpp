// The problem of one household of a working age it, in state ie (1 is
// unemployed), with effective labour xgrid(il) behind it and assets
// k = kgrid(ia): it chooses next-period assets kn = kgrid(ja) and, when
// employed, hours l, for the most of
//
//   UTILITY(c, l) + b * sum over je of trans(ie, je) * v(kn, x', je, it + 1)
//
// where an employed household consumes c = (1 + r) k + gtr + pay l - kn and
// carries x' = pe l into the next age, its hours solving their optimality
// condition, while an unemployed one has the benefit
// wmin + (1 - tau) theta w xgrid(il) in place of pay l, works lmin and
// carries xgrid(il) on. v at x' is read between the two grid points around
// it; candidates are taken upwards while the value rises. How the cells are shared among threads is
// the business of age_pieces.hpp, hours_ahead.hpp and workers.cpp; nothing here knows of threads
// but the desk a search may share its evaluations on.
#pragma once

#include "driver/model_state.hpp"
#include "household/cell.hpp"
#include "household/foc.hpp"
#include "toolbox/fixpmn.hpp"
#include "toolbox/grid_count.hpp"

#include <cstdint>
#include <optional>

namespace olgui {

class HelpDesk;
struct HoursAhead;

// What one thread needs to solve cells: its own cell, root search path and
// counters, and the desk of the age, when it runs on several threads.
struct Task {
    Cell cell;
    FixpmnPath path;
    WorkCounters counters;
    HelpDesk* desk = nullptr;
    int32_t owner = 0; // the thread, on that desk
    // The condition of the search under way, on cache lines of its own:
    // helpers read it while this task writes to the rest.
    struct alignas(64) Isolated {
        std::optional<HoursCondition> f;
    } condition;
};

// What is the same for all cells of a column (il, ie) of age it.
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

// Searches the next-period assets of cell ia from jstart upwards, taking
// the hours of a candidate from `ahead` where they were found there. Reads
// the model state only: the cell's own hours from earlier iterations serve
// as the first starting value and are not changed here.
CellOutcome solve_cell(const ModelState& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart, const HoursAhead* ahead);

// Writes the outcome of cell ia into the model state.
void commit(ModelState& m, const Column& col, int32_t ia, const CellOutcome& out);

// Where the search of cell ia of column (il, ie) at age it is likely to
// begin: below the choice of cell ia - 1 in the previous iteration, or at
// the next age in the first one.
inline int32_t guess_start(const ModelState& m, int32_t il, int32_t ie, int32_t it, int32_t ia) {
    const int32_t k = m.q > 1 ? m.kopt(ia - 1, il, ie, it) : m.kopt(ia - 1, il, ie, it + 1);
    return k > 1 ? k - 1 : 1;
}

// The fewest hours that keep consumption from being negative, at least lmin.
inline double hours_needed(const ModelState& m, const FocAgeTerms& terms, double k, double kn) {
    double lneed = (kn - (1 + m.r) * k - m.gtr) / terms.pay;
    if (lneed < m.lmin) lneed = m.lmin;
    return lneed;
}

// The hours at which the optimality condition of task.cell holds, searched
// from lguess within [lneed, lmax], counted in the task's counters.
double search_hours(const ModelState& m, Task& task, const FocAgeTerms& terms, double lguess,
                    double lneed);

} // namespace olgui
