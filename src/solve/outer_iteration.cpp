// One outer iteration of the steady state: prices from the guesses, the
// households, the distribution with the consumption part of the value and
// the discounted masses beside it, the aggregates, the checks, the gap and
// the next guesses.
#include "solve/outer_iteration.hpp"
#include "equilibrium/aggregation.hpp"
#include "equilibrium/cell_statistics.hpp"
#include "equilibrium/distribution_sweep.hpp"
#include "equilibrium/grid_end.hpp"
#include "equilibrium/price_rules.hpp"
#include "household/consumption_value.hpp"
#include "household/households.hpp"
#include "report/gini.hpp"
#include "solve/progress_lines.hpp"
#include "toolbox/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

namespace olgui {

namespace {

std::string stop_message(const char* name, double value, int32_t q) {
    return "run stopped in iteration " + std::to_string(q) + ": " + name + " = " +
           shortest_text(value) + " is not a " + (std::isfinite(value) ? "positive" : "finite") +
           " number";
}

void require_positive(const char* name, double value, int32_t q) {
    if (!(value > 0) || !std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

void require_finite(const char* name, double value, int32_t q) {
    if (!std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

// The newborn cells' values that the welfare split needs.
struct NewbornValues {
    std::array<double, ne + 1> vcons{}, vmass{};
};

// The distribution, and beside it on threads of their own the consumption
// part of the value and the discounted masses: all only read the policies,
// and each walk takes less time than the distribution, so the welfare
// split costs no time where cores are free, as the workers' are meanwhile.
NewbornValues distribution_and_values(SteadyState& s, const PeriodPolicies& pol,
                                      const PeriodTransfers* transfers, Statistics& stats,
                                      Progress& progress) {
    NewbornValues values;
    std::exception_ptr failed[2];
    auto beside = [&](std::exception_ptr& fault, std::array<double, ne + 1>& out, auto walk) {
        return std::thread([&s, &pol, transfers, &fault, &out, walk] {
            try {
                out = walk(s.par, s.grid, pol.price, s.households, s.settings, transfers);
            } catch (...) {
                fault = std::current_exception();
            }
        });
    };
    std::thread walks[2];
    auto join = [&] {
        for (std::thread& t : walks)
            if (t.joinable()) t.join();
    };
    try {
        walks[0] = beside(failed[0], values.vcons, consumption_values);
        walks[1] = beside(failed[1], values.vmass, discounted_masses);
        stationary_distribution(pol, s.dist, stats, &progress);
    } catch (...) {
        join();
        throw;
    }
    join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    return values;
}

} // namespace

void iterate(SteadyState& s, Console& console, GuessUpdate& update) {
    check_stop(s.settings);
    const int32_t q = s.result.q + 1;
    require_positive("kbar", s.guesses.kbar, q);
    require_positive("nbar", s.guesses.nbar, q);
    const PeriodPrices prices = period_prices(s.par, s.guesses);
    // In scenario 1 the minimum income follows from the prices.
    Guesses used = s.guesses;
    used.wmin = prices.wmin;

    ProgressLines lines(console, s.par, s.time0, s.runtime);
    lines.begin({q, s.result.agg.knew, s.result.agg.nnew, used.nbar, prices.r, prices.gtr});
    // Near a fixed point of the grid model a few households flip between
    // neighbouring asset points; a run to a tolerance looks for them.
    const bool watches_flips = s.keeps_best && !s.households.continuous();
    if (watches_flips) s.choices_before.keep(s.households);
    // The authority's transfers, in the long run of a compensated path.
    const PeriodTransfers given = s.authority.period_transfers();
    const PeriodTransfers* transfers = s.authority.transfer != 0 ? &given : nullptr;
    solve_households(s.par, s.grid, prices, Later::stationary(s.households), s.households,
                     s.settings, &lines, &s.counters, transfers);
    std::vector<ChoiceChange> flipping_cells;
    if (watches_flips) {
        PeriodChanges now = changes_since(s.choices_before, s.households);
        flipping_cells = flipping(s.choice_changes, now);
        s.choice_changes = std::move(now);
    }

    check_stop(s.settings);

    IterationResult& r = s.result;
    const PeriodPolicies pol{s.par,     s.grid,     prices,          s.households,
                             used.lbar, s.settings, s.authority.debt};
    const NewbornValues values = distribution_and_values(s, pol, transfers, r.stats, lines);
    r.welfare = newborn_welfare_parts(values.vcons, values.vmass, s.households, s.dist);
    r.agg = aggregate(pol, used, s.dist, r.stats);
    if (watches_flips) s.flips = jump_of(s.grid, s.dist, std::move(flipping_cells));
    const IterationGaps gaps = measure_gaps(used, prices, r.agg, s.par);
    const Guesses next = update.next(s.par, used, r.agg, gaps.largest());
    const std::pair<const char*, double> checked[] = {
        {"knew", r.agg.knew}, {"nnew", r.agg.nnew}, {"kbar", next.kbar}, {"nbar", next.nbar},
        {"lbar", next.lbar},  {"tau", next.tau},    {"wmin", next.wmin}};
    for (const auto& [name, value] : checked) require_finite(name, value, q);
    s.record.kq.push_back(r.agg.knew);
    s.record.gaps.push_back(gaps);

    r.gini = inequality_measures(s.grid, r.stats);
    r.top = grid_end(s.dist);
    r.q = q;
    r.used = used;
    r.prices = prices;
    r.next = next;
    r.runtime = s.runtime;
    s.guesses = next;
}

} // namespace olgui
