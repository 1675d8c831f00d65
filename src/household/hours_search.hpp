// The root search for the hours of one employed candidate, shared by the
// cells' own searches (worker_cell.hpp) and those made ahead
// (hours_ahead.hpp), with what one thread needs to make them.
#pragma once

#include "household/cell.hpp"
#include "household/foc.hpp"
#include "household/period_problem.hpp"
#include "model/settings.hpp"
#include "toolbox/fixpmn.hpp"

#include <cstdint>
#include <optional>

namespace olgui {

class HelpDesk;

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

// The fewest hours that keep consumption from being negative, at least
// lmin, with assets k, the authority's transfer `transfer` and kn kept.
inline double hours_needed(const PeriodProblem& m, const FocAgeTerms& terms, double k,
                           double transfer, double kn) {
    double lneed = (kn - (1 + m.price.r) * k - m.price.gtr - transfer) / terms.pay;
    if (lneed < m.grid.lmin) lneed = m.grid.lmin;
    return lneed;
}

// The hours at which the optimality condition of task.cell holds, searched
// from lguess within [lneed, lmax], counted in the task's counters.
double search_hours(const PeriodProblem& m, Task& task, const FocAgeTerms& terms, double lguess,
                    double lneed);

// The hours of the continuous saving choice at task.cell (its kn any
// assets): the root of HoursCondition::continuous in [lneed, lmax] to
// within hours_tolerance, bracketed from lstart. Within that tolerance
// the result does not depend on lstart.
inline constexpr double hours_tolerance = 1e-12;
double tight_hours(const PeriodProblem& m, Task& task, const FocAgeTerms& terms, double lstart,
                   double lneed);

// Where the search of cell ia of column (il, ie) at age it is likely to
// begin: below the choice of cell ia - 1 in the last solve, or at the next
// age before the first. Only a guess, checked before anything is kept.
inline int32_t guess_start(const HouseholdSolution& own, int32_t il, int32_t ie, int32_t it,
                           int32_t ia) {
    const int32_t k = own.solved ? own.kopt(ia - 1, il, ie, it) : own.kopt(ia - 1, il, ie, it + 1);
    return k > 1 ? k - 1 : 1;
}

} // namespace olgui
