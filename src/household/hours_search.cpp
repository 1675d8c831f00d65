/*
 * Finds a candidate's hours by giving FIXPMN the optimality condition, a starting guess and the
 * bounds lneed and lmax. The search leaves its record in task.path, which is added to the task's
 * counters before the next search uses the path again.
 */
#include "household/hours_search.hpp"

#include "parallel/help_desk.hpp"

namespace olgui {

namespace {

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

} // namespace

double search_hours(const PeriodProblem& m, Task& task, const FocAgeTerms& terms, double lguess,
                    double lneed) {
    // emplace destroys the condition of the task's previous search, so no reference to that one
    // may outlive it.
    const HoursCondition& foc =
        task.condition.f.emplace(m, terms, task.cell, m.settings.fast_counts);
    const Helped<HoursCondition> shared{foc, task.desk, task.owner};
    double l;
    FIXPMN(lguess, {lneed, m.par.lmax}, shared, l, m.settings.fixpmn, &task.path);
    count_search(task);
    return l;
}

} // namespace olgui
