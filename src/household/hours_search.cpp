#include "household/hours_search.hpp"

#include "parallel/help_desk.hpp"
#include "toolbox/bracket_root.hpp"

#include <algorithm>
#include <cmath>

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

// The condition rises with the hours (leisure grows dearer, consumption
// cheaper), so every point evaluated narrows the bracket of its root: the
// points below it have negative values, those above positive ones. From a
// start close to the root, as the points of one cell's search mostly are,
// secant steps get there in a few evaluations. A step that leaves the
// bounds, or a few that do not settle, hand over to Brent's method in the
// bracket the points evaluated leave, closed by a bound where they leave
// it open: at lmax, or at lneed, where consumption is 0 and the condition
// minus infinity (not evaluated); a bound whose value has the root's sign
// beyond it is the hours.
double tight_hours(const PeriodProblem& m, Task& task, const FocAgeTerms& terms, double lstart,
                   double lneed) {
    constexpr double secant_step = 1e-6;
    constexpr int32_t most_secant_steps = 6;
    const double lmax = m.par.lmax;
    const HoursCondition f(m, terms, task.cell, m.settings.fast_counts);
    int32_t evaluations = 0;
    // The bracket so far: f(lo) < 0 < f(hi) where known.
    double lo = lneed, hi = lmax, flo = std::nan(""), fhi = std::nan("");
    auto value = [&](double l) {
        ++evaluations;
        const double v = f.continuous(l);
        if (v < 0 && l >= lo) lo = l, flo = v;
        if (v > 0 && l <= hi) hi = l, fhi = v;
        return v;
    };
    auto done = [&](double l) {
        ++task.counters.root_searches;
        task.counters.foc_evaluations += evaluations;
        return l;
    };
    const bool zero_consumption = lneed > m.grid.lmin; // at lneed
    double x0 = std::clamp(lstart, lneed, lmax);
    if (x0 == lneed && zero_consumption) x0 = lneed + (lmax - lneed) / 2;
    double f0 = value(x0);
    if (f0 == 0) return done(x0);
    double x1 = f0 < 0 ? std::min(x0 + secant_step, lmax) : std::max(x0 - secant_step, lneed);
    if (x1 != x0 && !(x1 == lneed && zero_consumption)) {
        double f1 = value(x1);
        for (int32_t i = 0; i < most_secant_steps && std::isfinite(f1) && f1 != f0; ++i) {
            if (f1 == 0) return done(x1);
            const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
            if (!(x2 > lneed && x2 < lmax)) break;
            // A step this short leaves an error far shorter still.
            if (std::abs(x2 - x1) <= hours_tolerance) return done(x2);
            x0 = x1, f0 = f1, x1 = x2, f1 = value(x2);
        }
    }
    if (std::isnan(fhi)) {
        if (!(value(lmax) > 0)) return done(lmax); // the condition asks for more than lmax
    }
    if (std::isnan(flo)) {
        if (zero_consumption) {
            flo = -1e300; // minus infinity: a huge finite value makes the first steps bisections
        } else if (!(value(lneed) < 0)) {
            return done(lneed); // hours of lmin are already too many
        }
    }
    auto root = [&](double x) { return RootValue{value(x), true}; };
    const double a = lo, b = hi, fa = flo, fb = fhi;
    return done(brent_root(root, a, {fa, true}, b, {fb, true}, {0, hours_tolerance, 200}).x);
}

} // namespace olgui
