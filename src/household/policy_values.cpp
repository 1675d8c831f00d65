/*
 * Walks the ages and rebuilds, for each cell, the value of following its recorded choice: the
 * period's score plus the discounted, probability-weighted values of the age above. The public
 * walks differ in where those next values come from and share walk_age, which computes the columns
 * that are not copies and then spreads them. A PeriodScore decides what a period counts for, how a
 * cell without a choice is marked and whether terms of weight 0 are dropped. Nothing is searched
 * here; the solution is only read.
 */
#include "household/policy_values.hpp"

#include "household/continuous_choice.hpp"
#include "household/foc.hpp"
#include "household/period_problem.hpp"
#include "household/preferences.hpp"
#include "household/retirees.hpp"
#include "household/worker_budget.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <omp.h>
#include <utility>
#include <vector>

namespace olgui {

namespace {

// A quiet NaN passes through sums and products, so one undefined cell marks the cells whose value
// draws on it.
constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Whether to pass over a continuation term whose weight has this factor.
bool skips(const PeriodScore& score, double weight_factor) {
    // In IEEE arithmetic 0 times NaN is NaN, so an undefined cell would spoil the sum even at
    // weight 0 unless its term is left out.
    return score.skip_unweighted && weight_factor == 0;
}

// Whether the solve makes the columns of state ie of an age copies of one.
bool copied(const Settings& settings, bool retired, int32_t ie) {
    // For retirees the whole age copies column (1, 1); for workers each employed state copies its
    // own il = 1. The unemployed are computed for each il, which sets their benefit base.
    return retired ? settings.retirees_once : ie > 1 && settings.workers_once;
}

// The columns (il, ie) of an age that are computed; the others are copies.
std::vector<std::pair<int32_t, int32_t>> columns(const PeriodProblem& m, bool retired) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t ie = 1; ie <= ne; ++ie) {
        // One retired column stands for every state, so nothing past ie = 1 is listed. For workers
        // with nl = 3, workers_once gives (1, 1), (2, 1), (3, 1) and then (1, ie) for each ie
        // above 1.
        if (retired && copied(m.settings, retired, ie) && ie > 1) break;
        for (int32_t il = 1; il <= (copied(m.settings, retired, ie) ? 1 : m.grid.nl); ++il)
            out.emplace_back(il, ie);
    }
    return out;
}

// Fills the copied columns of a layer from the computed ones.
void spread(const PeriodProblem& m, bool retired, View<double, 3> layer) {
    // Copying a column as one block relies on ia being the index that runs contiguously in memory.
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(m.grid.nk);
    for (int32_t ie = 1; ie <= ne; ++ie) {
        if (!copied(m.settings, retired, ie)) continue;
        const int32_t from_ie = retired ? 1 : ie;
        for (int32_t il = 1; il <= m.grid.nl; ++il)
            if (il != 1 || ie != from_ie)
                std::memcpy(&layer(1, il, ie), &layer(1, 1, from_ie), bytes);
    }
}

// The value of retiree cell (ia, il, ie) of age it along its recorded
// choice, next holding age it + 1 (none at the last age).
double retiree_cell(const PeriodProblem& m, const PeriodScore& score,
                    const View<const double, 3>* next, int32_t ia, int32_t il, int32_t ie,
                    int32_t it) {
    const double k = m.grid.kgrid(ia);
    const double transfer = transfer_to(m, ia, il, ie, it);
    // Tested before the recorded value: at the last age everything is consumed, so the cell is
    // scored from its budget without reading m.own.
    if (next == nullptr) {
        return score.choice(retiree_consumption(m.price, k, transfer, 0), 0);
    }
    // The solver marks a cell where it found nothing by this value alone and may leave an older
    // choice beside it, so the mark must be tested before kopt or kn is used.
    if (m.own.v(ia, il, ie, it) == neginf) return score.empty;
    if (m.own.continuous()) {
        const double kn = m.own.kn(ia, il, ie, it);
        const GridSplit<double> ks = place_assets(m.grid, m.settings.fast_counts, kn);
        return retiree_expected_value(m.par.b, ks, score.skip_unweighted,
                                      [&](int32_t ka) { return (*next)(ka, il, ie); }) +
               score.choice(retiree_consumption(m.price, k, transfer, kn), 0);
    }
    // On the grid the choice is itself a grid point, so the next value is read there directly,
    // without a split.
    const int32_t ja = m.own.kopt(ia, il, ie, it);
    const double kn = m.grid.kgrid(ja);
    return m.par.b * (*next)(ja, il, ie) +
           score.choice(retiree_consumption(m.price, k, transfer, kn), 0);
}

// The value of worker cell (ia, il, ie) of age it along its recorded
// choice, next holding age it + 1.
double worker_cell(const PeriodProblem& m, const PeriodScore& score, const FocAgeTerms& terms,
                   const GridLine<float>& xline, const View<const double, 3>& next, int32_t ia,
                   int32_t il, int32_t ie, int32_t it) {
    const HouseholdSolution& s = m.own;
    if (s.v(ia, il, ie, it) == neginf) return score.empty;
    const double k = m.grid.kgrid(ia);
    const double transfer = transfer_to(m, ia, il, ie, it);
    // The search gives the unemployed lmin as well, so the budget here matches the one their
    // choice was made with.
    const double l = ie == 1 ? m.grid.lmin : s.lopt(ia, il, ie, it);
    if (s.continuous()) {
        const double kn = s.kn(ia, il, ie, it);
        const WorkerBudget budget = worker_budget(m, terms, ie > 1, il, k, transfer, kn, l);
        const GridSplit<double> ks = place_assets(m.grid, m.settings.fast_counts, kn);
        const GridSplit<double> xs = split_on_grid<next_labour_ends>(xline, budget.xn);
        return score.choice(budget.c, l) +
               worker_expected_value(
                   m.grid, m.par.b, ie, ks, xs, score.skip_unweighted,
                   [&](int32_t ka, int32_t i, int32_t je) { return next(ka, i, je); });
    }
    const int32_t ja = s.kopt(ia, il, ie, it);
    const double kn = m.grid.kgrid(ja);
    // Consumption is rebuilt in double from the recorded choice, since copt was narrowed to float
    // when it was stored.
    const auto [c, xn] = worker_budget(m, terms, ie > 1, il, k, transfer, kn, l);
    const GridSplit<double> next_x = split_on_grid<next_labour_ends>(xline, xn);
    // om is the weight of point u and 1 - om that of u - 1. With b = 0.95, t = 0.4 and om = 0.25
    // the two values count 0.095 and 0.285. Beyond the last grid point om exceeds 1 and the lower
    // weight turns negative.
    const int32_t u = next_x.hi;
    const double om = next_x.om;
    double val = score.choice(c, l);
    for (int32_t je = 1; je <= ne; ++je) {
        const double t = m.grid.trans(ie, je);
        // Factors and terms stand in the same order as in candidate_value; regrouping them could
        // change the last bits and so the cell-for-cell match with the solved values.
        if (!skips(score, t * om)) val = val + m.par.b * t * next(ja, u, je) * om;
        if (!skips(score, t * (1 - om))) val = val + (1 - om) * m.par.b * t * next(ja, u - 1, je);
    }
    return val;
}

// Age it of a walk into `cur`, from `next`, the values of age it + 1 (not
// read at the last age): one step for the walk age after age and for the
// walk of a period's ages at once.
void walk_age(const PeriodProblem& m, const PeriodScore& score, const GridLine<float>& xline,
              int32_t it, const View<const double, 3>& next, View<double, 3> cur) {
    const bool retired = it > nw;
    // Indexed by ie from 1, hence the extra entry. Entry 1 stays at its default because
    // worker_budget ignores the terms of the unemployed.
    std::array<FocAgeTerms, ne + 1> terms;
    if (!retired)
        for (int32_t ie = 2; ie <= ne; ++ie) terms[ie] = FocAgeTerms(m, it, ie);
    // The null pointer tells retiree_cell that there is no later age; what next refers to is then
    // not read.
    const View<const double, 3>* later_age = it == nages ? nullptr : &next;
    for (const auto& [il, ie] : columns(m, retired))
        for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
            cur(ia, il, ie) = retired
                                  ? retiree_cell(m, score, later_age, ia, il, ie, it)
                                  : worker_cell(m, score, terms[ie], xline, next, ia, il, ie, it);
    // Must follow the loop, which fills the source columns; the age below may read any column of
    // this layer.
    spread(m, retired, cur);
}

// Age it of an array of every age, (nk, nl, ne, nages), as a layer.
template <class T> View<T, 3> age_layer(View<T, 4> all, int32_t it) {
    // Works because the age is the last index: the block starting at (1, 1, 1, it) is exactly one
    // age.
    return View<T, 3>(&all(1, 1, 1, it), {all.extent(0), all.extent(1), all.extent(2)});
}

} // namespace

PeriodScore whole_utility(const Parameters& p) {
    // The lambda holds p by reference, so the parameters must outlive the score. The empty mark is
    // the solver's own, as the walk is to reproduce its values.
    return {[&p](double c, double l) { return UTILITY(p, c, l); }, neginf, false};
}

PeriodScore consumption_part(const Parameters& p) {
    return {[&p](double c, double l) {
                if (!admissible(p, c, l)) return undefined; // penalised, not valued
                return consumption_utility(p, c);
            },
            undefined, true};
}

PeriodScore one_per_period() {
    // Hours and consumption are not tested here, so a penalised choice still counts as 1, unlike
    // in the two scores that return NaN for it.
    return {[](double, double) { return 1.0; }, undefined, true};
}

PeriodScore marginal_utility_part(const Parameters& p) {
    return {[&p](double c, double l) {
                if (!admissible(p, c, l)) return undefined;
                return UC(p, c);
            },
            undefined, true};
}

void walk_policies(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                   const HouseholdSolution& s, const Settings& settings, const PeriodScore& score,
                   const std::function<void(int32_t it, const Array<double, 3>& layer)>& visit,
                   const PeriodTransfers* transfers) {
    const Later later = Later::stationary(s);
    const PeriodProblem m{p, g, prices, settings, later, s, transfers};
    // Two layers are enough, since an age needs only the one above it.
    Array<double, 3> next({g.nk, g.nl, ne});
    Array<double, 3> cur({g.nk, g.nl, ne});
    const GridLine<float> xline(g.xgrid.view(), g.xmin, g.xmax, g.xstep, settings.fast_counts);
    for (int32_t it = nages; it >= 1; --it) {
        // What was just computed becomes next, and the older layer is overwritten. A visitor that
        // wants to keep a layer must therefore copy it.
        std::swap(next, cur);
        walk_age(m, score, xline, it, next.view(), cur.view());
        visit(it, cur);
    }
}

Array<double, 4> stationary_values(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                                   const HouseholdSolution& s, const Settings& settings,
                                   const PeriodScore& score, const PeriodTransfers* transfers) {
    const Later later = Later::stationary(s);
    const PeriodProblem m{p, g, prices, settings, later, s, transfers};
    const GridLine<float> xline(g.xgrid.view(), g.xmin, g.xmax, g.xstep, settings.fast_counts);
    Array<double, 4> values({g.nk, g.nl, ne, nages});
    // Has to run downwards and one age at a time: each age reads the layer written in the step
    // before.
    for (int32_t it = nages; it >= 1; --it)
        walk_age(m, score, xline, it,
                 it < nages ? age_layer(std::as_const(values).view(), it + 1)
                            : View<const double, 3>(),
                 age_layer(values.view(), it));
    return values;
}

void walk_period(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                 const HouseholdSolution& s, const Settings& settings, const PeriodScore& score,
                 const Array<double, 4>& next, Array<double, 4>& out,
                 const PeriodTransfers* transfers) {
    const Later later = Later::stationary(s);
    const PeriodProblem m{p, g, prices, settings, later, s, transfers};
    const GridLine<float> xline(g.xgrid.view(), g.xmin, g.xmax, g.xstep, settings.fast_counts);
    // The ages can run in any order because they read next and write out, which must be different
    // arrays. The score is called from several threads at once; those built above only read their
    // parameters.
    const int32_t threads = settings.threads > 0 ? settings.threads : omp_get_max_threads();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (int32_t it = nages; it >= 1; --it)
        walk_age(m, score, xline, it,
                 it < nages ? age_layer(next.view(), it + 1) : View<const double, 3>(),
                 age_layer(out.view(), it));
}

} // namespace olgui
