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
    const HoursCondition& foc =
        task.condition.f.emplace(m, terms, task.cell, m.settings.fast_counts);
    const Helped<HoursCondition> shared{foc, task.desk, task.owner};
    double l;
    FIXPMN(lguess, {lneed, m.par.lmax}, shared, l, m.settings.fixpmn, &task.path);
    count_search(task);
    return l;
}

namespace {

// The condition rises with the hours (leisure grows dearer, consumption
// cheaper), so the bracket is sought in the direction of its sign, by
// steps that double from first_step; at lneed, where consumption is 0, it
// is minus infinity and is not evaluated. Then Brent's method.
template <class F>
double bracketed_hours(F& value, double g, double fg, double lneed, double lmax,
                       bool zero_consumption) {
    constexpr double first_step = 1e-3;
    double lo, hi, flo, fhi;
    if (fg == 0) return g;
    if (fg < 0) { // the root lies above
        double step = first_step;
        while (true) {
            const double x = std::min(g + step, lmax);
            const double fx = value(x);
            if (!(fx < 0)) {
                lo = g, flo = fg, hi = x, fhi = fx;
                break;
            }
            if (x == lmax) return lmax; // the condition asks for more than lmax
            g = x, fg = fx, step *= 2;
        }
    } else { // the root lies below
        double step = first_step;
        while (true) {
            const double x = std::max(g - step, lneed);
            if (x == lneed && zero_consumption) {
                // Minus infinity at lneed: the bracket's end, not evaluated.
                // A huge finite value in its place makes the first steps
                // bisections.
                lo = lneed, flo = -1e300, hi = g, fhi = fg;
                break;
            }
            const double fx = value(x);
            if (!(fx > 0)) {
                lo = x, flo = fx, hi = g, fhi = fg;
                break;
            }
            if (x == lneed) return lneed; // hours of lmin are already too many
            g = x, fg = fx, step *= 2;
        }
    }
    if (flo == 0) return lo;
    if (fhi == 0) return hi;
    auto root = [&](double x) { return RootValue{value(x), true}; };
    return brent_root(root, lo, {flo, true}, hi, {fhi, true}, {0, hours_tolerance, 200}).x;
}

} // namespace

// From a start close to the root, as the points of one cell's search
// mostly are, secant steps get there in a few evaluations; a step that
// leaves the bounds, or does not settle within a few, hands over to the
// bracket.
double tight_hours(const PeriodProblem& m, Task& task, const FocAgeTerms& terms, double lstart,
                   double lneed) {
    constexpr double secant_step = 1e-6;
    constexpr int32_t most_secant_steps = 6;
    const double lmax = m.par.lmax;
    const HoursCondition f(m, terms, task.cell, m.settings.fast_counts);
    int32_t evaluations = 0;
    auto value = [&](double l) {
        ++evaluations;
        return f.continuous(l);
    };
    const bool zero_consumption = lneed > m.grid.lmin; // at lneed
    double g = std::clamp(lstart, lneed, lmax);
    if (g == lneed && zero_consumption) g = lneed + (lmax - lneed) / 2;
    const double fg = value(g);
    double l = g;
    bool settled = fg == 0;
    if (!settled && std::isfinite(fg)) {
        double x0 = g, f0 = fg;
        double x1 = fg < 0 ? std::min(g + secant_step, lmax) : std::max(g - secant_step, lneed);
        if (x1 != g && !(x1 == lneed && zero_consumption)) {
            double f1 = value(x1);
            for (int32_t i = 0; i < most_secant_steps && std::isfinite(f1) && f1 != f0; ++i) {
                const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
                if (!(x2 > lneed && x2 <= lmax)) break;
                // A step this short leaves an error far shorter still.
                if (std::abs(x2 - x1) <= hours_tolerance) {
                    l = x2;
                    settled = true;
                    break;
                }
                const double f2 = value(x2);
                x0 = x1, f0 = f1, x1 = x2, f1 = f2;
            }
        }
    }
    if (!settled) l = bracketed_hours(value, g, fg, lneed, lmax, zero_consumption);
    ++task.counters.root_searches;
    task.counters.foc_evaluations += evaluations;
    return l;
}

} // namespace olgui
