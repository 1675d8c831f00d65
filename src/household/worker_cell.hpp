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
// it, from the next period's solution; candidates are taken upwards while
// the value rises. How the cells are shared among threads is the business
// of age_pieces.hpp, hours_ahead.hpp and workers.cpp; nothing here knows of
// threads but the desk a search may share its evaluations on.
#pragma once

#include "household/foc.hpp"
#include "household/hours_search.hpp"
#include "household/period_problem.hpp"
#include "inputs/scenario.hpp"
#include "toolbox/grid_split.hpp"

#include <cstdint>

namespace olgui {

struct HoursAhead;

// What is the same for all cells of a column (il, ie) of age it.
struct Column {
    int32_t il, ie, it;
    bool employed;
    bool fixed_hours;
    FocAgeTerms terms; // of employed columns
    GridLine<float> xline;

    Column(const PeriodProblem& m, int32_t il_, int32_t ie_, int32_t it_)
        : il(il_), ie(ie_), it(it_), employed(ie_ > 1), fixed_hours(hours_given(m.par.scen)),
          terms(employed ? FocAgeTerms(m, it_, ie_) : FocAgeTerms()),
          xline(m.grid.xgrid.view(), m.grid.xmin, m.grid.xmax, m.grid.xstep,
                m.settings.fast_counts) {}
};

// What the search of one cell found, kept apart from the solution so that
// a cell can be solved before it is known to be needed.
struct CellOutcome {
    bool recorded = false;
    double v = 0;
    float c = 0;
    int32_t ja = 0;
    double l = 0;
    double kn = 0;      // the assets kept, with a continuous saving choice
    int32_t jstart = 0; // where the next cell's search begins
    int32_t cost = 0;   // evaluations of the hours condition, and candidates
};

// Searches the next-period assets of cell ia from jstart upwards, taking
// the hours of a candidate from `ahead` where they were found there. Reads
// only: the cell's own hours of the last solve serve as the first starting
// value and are not changed here. With a continuous saving choice the
// search then goes on between the grid points beside the best one.
CellOutcome solve_cell(const PeriodProblem& m, Task& task, const Column& col, int32_t ia,
                       int32_t jstart, const HoursAhead* ahead);

// Writes the outcome of cell ia into the solution.
void commit(HouseholdSolution& out, const Column& col, int32_t ia, const CellOutcome& outcome);

} // namespace olgui
