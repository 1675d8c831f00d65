/*
 * Carries out one iteration of the path in two passes over the periods. The backward pass solves
 * each period's households from the values of the period after it, beginning at the long-run
 * solution, and leaves choices, newborn values and flips per period. The forward pass then moves
 * the starting distribution through those choices and measures aggregates and gaps. Choices and
 * their changes stay in the object between calls, so an iteration is compared with the one before;
 * the arrays of values and consumption parts are reused from period to period.
 */
#include "solve/transition_path.hpp"

#include "equilibrium/aggregation.hpp"
#include "equilibrium/distribution_sweep.hpp"
#include "equilibrium/period_policies.hpp"
#include "equilibrium/price_rules.hpp"
#include "household/households.hpp"
#include "household/later.hpp"
#include "household/policy_values.hpp"
#include "model/convergence.hpp"
#include "model/statistics.hpp"

#include <utility>

namespace olgui {

namespace {

// The assets held at the start of the period the distribution is of, in
// the order the statistics sum them: age, then asset, benefit base, state.
double assets_held(const Grids& g, const Distribution& d) {
    double sum = 0;
    for (int32_t it = 1; it <= nages; ++it) {
        // A subtotal for each age rather than one running sum: floating-point addition depends on
        // grouping, so a single sum could differ from the statistics in its last digits.
        double age = 0;
        for (int32_t ia = 1; ia <= g.nk; ++ia)
            for (int32_t il = 1; il <= g.nl; ++il)
                for (int32_t ie = 1; ie <= ne; ++ie)
                    age += double(g.kgrid(ia)) * d.mass(ia, il, ie, it);
        sum += age;
    }
    return sum;
}

} // namespace

TransitionPath::TransitionPath(const Parameters& base, const Parameters& reform, const Grids& grid,
                               const HouseholdSolution& reform_solution,
                               const Guesses& reform_guesses, const PeriodPrices& reform_prices,
                               const Distribution& start, int32_t periods, int32_t from,
                               const Settings& settings)
    : base_(base), reform_(reform), grid_(grid), after_(&reform_solution),
      after_guesses_(reform_guesses), after_prices_(reform_prices), start_(start),
      periods_(periods), from_(from), settings_(settings), sols_(std::size_t(periods)),
      newborn_(std::size_t(periods)), newborn_consumption_(std::size_t(periods)),
      newborn_marginal_(std::size_t(periods)),
      consumption_after_(stationary_values(reform, grid, reform_prices, reform_solution, settings,
                                           consumption_part(reform))),
      consumption_now_({grid.nk, grid.nl, ne, nages}), now_(grid.nk, grid.nl),
      next_(grid.nk, grid.nl), changes_(std::size_t(periods)), flipping_(std::size_t(periods)),
      flips_(std::size_t(periods)) {
    // Every period begins with the long run's choices, which the first iteration's changes are
    // then measured against. The values are not copied: solve_backwards hands out those arrays
    // itself.
    for (HouseholdSolution& s : sols_) {
        s.copt = reform_solution.copt;
        s.kopt = reform_solution.kopt;
        s.kn = reform_solution.kn;
        s.lopt = reform_solution.lopt;
        s.search_cost = reform_solution.search_cost;
        s.solved = true;
    }
}

void TransitionPath::end_in(const HouseholdSolution& after, const Guesses& guesses,
                            const PeriodPrices& prices, const StationaryAuthority& authority) {
    // Only the address is kept, so `after` must outlive every later iterate. The consumption
    // values below have to be replaced along with it, since the backward pass starts from them.
    after_ = &after;
    after_guesses_ = guesses;
    after_prices_ = prices;
    const PeriodTransfers transfers = authority.period_transfers();
    consumption_after_ =
        stationary_values(reform_, grid_, prices, after, settings_, consumption_part(reform_),
                          authority.transfer != 0 ? &transfers : nullptr);
}

std::optional<FlipsSeen> TransitionPath::floor_of(const TransitionResult& result) const {
    // The period whose gap is the path's, the first of equal ones.
    std::size_t t = 0;
    for (std::size_t i = 1; i < result.path.size(); ++i)
        if (result.path[i].gaps.largest() > result.path[t].gaps.largest()) t = i;
    // An empty path passes the loop above untouched, with t still 0, and must leave here before
    // path[t] is read.
    if (result.path.empty()) return std::nullopt;
    const FlipJump none;
    // Index t is period t + 1. The choices of the period before it moved the distribution into it,
    // so their flips count too: for t = 4, those of periods 4 and 5. Period 1 has none before it.
    return flips_seen(result.path[t].used, t > 0 ? flips_[t - 1] : none, flips_[t],
                      "period " + std::to_string(t), "period " + std::to_string(t + 1));
}

void TransitionPath::iterate(const std::vector<Guesses>& guesses, TransitionResult& out,
                             WorkCounters& counters, const PathAuthority* authority) {
    std::vector<PeriodPrices> prices(static_cast<std::size_t>(periods_));
    for (int32_t t = 1; t <= periods_; ++t)
        prices[at(t)] = period_prices(parameters(t), guesses[at(t)]);
    // The order matters: the forward pass reads the choices and flips that the backward pass has
    // just left for every period.
    solve_backwards(prices, counters, authority);
    move_forwards(guesses, prices, authority, out);
}

// Only the next period's values are read: the values of a period go on to
// the period two before it once that is solved.
void TransitionPath::solve_backwards(const std::vector<PeriodPrices>& prices,
                                     WorkCounters& counters, const PathAuthority* authority) {
    // The last iteration ended with the values of periods 1 and 2 still in place. They are taken
    // back here for periods T and T - 1, which have no period t + 2 to inherit from, so only the
    // first iteration allocates.
    for (const int32_t t : {1, 2})
        if (t <= periods_ && sols_[at(t)].v.size() > 0) spare_.push_back(std::move(sols_[at(t)].v));
    consumption_next_ = consumption_after_;
    if (authority != nullptr) {
        // The transfers of the path end with it: after T they are the
        // long run's, which its cohorts' marginal values leave out.
        marginal_next_ = Array<double, 4>({grid_.nk, grid_.nl, ne, nages});
        marginal_now_ = Array<double, 4>({grid_.nk, grid_.nl, ne, nages});
    }
    for (int32_t t = periods_; t >= 1; --t) {
        check_stop(settings_);
        HouseholdSolution& s = sols_[at(t)];
        if (t + 2 <= periods_) {
            s.v = std::move(sols_[at(t + 2)].v);
        } else if (!spare_.empty()) {
            s.v = std::move(spare_.back());
            spare_.pop_back();
        } else {
            s.v = Array<double, 4>({grid_.nk, grid_.nl, ne, nages});
        }
        Later::Periods later{};
        // Periods beyond T are the long run: at t = T every entry is after_, at t = T - 1 the
        // first is period T and the rest are after_.
        for (int32_t d = 1; d <= nw; ++d)
            later[std::size_t(d)] = t + d <= periods_ ? &sols_[at(t + d)] : after_;
        const Parameters& par = parameters(t);
        const PeriodTransfers paid =
            authority != nullptr ? authority->period(t) : PeriodTransfers{};
        const PeriodTransfers* transfers = authority != nullptr ? &paid : nullptr;
        const bool on_grid = !s.continuous();
        // The choices of the last iteration must be kept before solve_households overwrites them
        // in s.
        if (on_grid) before_.keep(s);
        solve_households(par, grid_, prices[at(t)], Later(later), s, settings_, nullptr, &counters,
                         transfers);
        if (on_grid) {
            PeriodChanges now = changes_since(before_, s);
            // Compares this iteration's changes with those of the iteration before, so it has to
            // come before changes_ is overwritten.
            flipping_[at(t)] = flipping(changes_[at(t)], now);
            changes_[at(t)] = std::move(now);
        }
        // While the period's values are at hand: they mark the cells
        // without a choice.
        walk_period(par, grid_, prices[at(t)], s, settings_, consumption_part(par),
                    consumption_next_, consumption_now_, transfers);
        // After the swap consumption_next_ holds period t itself: the newborns below read it
        // there, and period t - 1 takes it as its next period.
        std::swap(consumption_next_, consumption_now_);
        for (int32_t ie = 1; ie <= ne; ++ie) {
            // Copied out now because the array s.v is handed to period t - 2 later in this pass.
            newborn_[at(t)][ie] = s.v(1, 1, ie, 1);
            newborn_consumption_[at(t)][ie] = consumption_next_(1, 1, ie, 1);
        }
        if (authority == nullptr) continue;
        walk_period(par, grid_, prices[at(t)], s, settings_, marginal_utility_part(par),
                    marginal_next_, marginal_now_, transfers);
        std::swap(marginal_next_, marginal_now_);
        for (int32_t ie = 1; ie <= ne; ++ie)
            newborn_marginal_[at(t)][ie] = marginal_next_(1, 1, ie, 1);
    }
}

void TransitionPath::move_forwards(const std::vector<Guesses>& guesses,
                                   const std::vector<PeriodPrices>& prices,
                                   const PathAuthority* authority, TransitionResult& out) {
    out.path.resize(std::size_t(periods_));
    // Each iteration sets out from the same given distribution; now_ still holds where the last
    // one ended.
    now_ = start_;
    Statistics stats(grid_.nk, grid_.nl);
    for (int32_t t = 1; t <= periods_; ++t) {
        const Guesses& used = guesses[at(t)];
        const PeriodPrices& pr = prices[at(t)];
        const double debt = authority != nullptr ? authority->debt[at(t)] : 0;
        const PeriodPolicies pol{parameters(t), grid_,     pr,  sols_[at(t)],
                                 used.lbar,     settings_, debt};
        // Fills next_ and the statistics from now_. The aggregates and the flips below belong to
        // period t, so both must be taken before the swap.
        advance_distribution(pol, now_, next_, stats);
        PathPeriod& period = out.path[at(t)];
        period.used = used;
        period.prices = pr;
        period.agg = aggregate(pol, used, now_, stats);
        period.gaps = measure_gaps(used, pr, period.agg, parameters(t));
        flips_[at(t)] = jump_of(grid_, now_, flipping_[at(t)]);
        std::swap(now_, next_);
    }
    // The authority's debt needs an entry for period T + 1 as well, because now_ has by this point
    // moved on to that period.
    const double debt_after = authority != nullptr ? authority->debt[at(periods_ + 1)] : 0;
    out.knew_after = capital_of_assets(assets_held(grid_, now_), debt_after);
    // Period T + 1 as the steady state after T would take it: does the
    // path hand over its own stationary distribution?
    const PeriodPolicies after{reform_,   grid_,     after_prices_, *after_, after_guesses_.lbar,
                               settings_, debt_after};
    advance_distribution(after, now_, next_, stats);
    out.after = aggregate(after, after_guesses_, now_, stats);
    // A second loop, since investment needs the capital of the following period. With capital 10,
    // then 10.2, and del 0.05, investment is 10.2 - 9.5 = 0.7; output 4 and consumption 3.2 leave
    // 0.1, or 0.025 of output.
    for (int32_t t = 1; t <= periods_; ++t) {
        PathPeriod& p = out.path[at(t)];
        const double k_next = t < periods_ ? out.path[at(t + 1)].agg.knew : out.knew_after;
        const double investment = k_next - (1 - parameters(t).del) * p.agg.knew;
        p.goods_market = (p.prices.y - p.agg.cagg - investment) / p.prices.y;
    }
}

} // namespace olgui
