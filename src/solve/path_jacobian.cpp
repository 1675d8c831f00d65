#include "solve/path_jacobian.hpp"

#include "equilibrium/aggregation.hpp"
#include "equilibrium/distribution_sweep.hpp"
#include "equilibrium/price_rules.hpp"
#include "household/households.hpp"
#include "household/later.hpp"
#include "inputs/scenario.hpp"

#include <omp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace olgui {

namespace {

// How far ahead a household looks: the choices of a period depend on the
// prices of this many periods from it on, and a change of the distribution
// has left every age after one period fewer.
constexpr int32_t horizon = nages;

using Sums = std::array<double, 6>;

Sums as_array(const PeriodSums& s) {
    return {s.unemployed, s.employed, s.hours, s.capital, s.labour, s.insurance};
}

PeriodSums as_sums(const Sums& a) {
    return {a[0], a[1], a[2], a[3], a[4], a[5]};
}

double step_of(const PathJacobianOptions& o, const Guesses& g, const FeedBack& f) {
    return f.relative ? o.relative_step * std::abs(g.*f.guess) : o.absolute_step;
}

// One period's sums, and where its distribution goes next, at the
// distribution `now` along `sol` at the prices `price`.
struct Moved {
    Sums sums{};
    Distribution next;
};

Moved move_one_period(const SteadyState& s, const PeriodPrices& price, const HouseholdSolution& sol,
                      const Distribution& now, Statistics& stats) {
    const PeriodPolicies pol{s.par, s.grid, price, sol, s.result.used.lbar, s.settings};
    Moved m{{}, Distribution(s.grid.nk, s.grid.nl)};
    advance_distribution(pol, now, m.next, stats);
    m.sums = as_array(period_sums(pol, now, stats));
    return m;
}

// The households of the periods s, s - 1, .., s - horizon + 1 of a path
// that is in the steady state but for the prices `moved` of period s,
// solved backwards, each with the next ones of the pass ahead of it (the
// steady state's after s): `each(j, solution, prices)` is told period
// s - j. Every period starts its searches from the steady state's choices,
// so that the pass depends on the prices alone.
template <class Each>
void backward_pass(const SteadyState& s, const PeriodPrices& moved,
                   const PathJacobianOptions& options, WorkCounters& counters, Each&& each) {
    // The hours condition follows the unemployed nw periods on, the values
    // one: the solutions of that many periods ahead are kept.
    constexpr int32_t ring = nw + 1;
    std::vector<HouseholdSolution> sols(static_cast<std::size_t>(ring));
    for (int32_t j = 0; j < horizon; ++j) {
        HouseholdSolution& sol = sols[std::size_t(j % ring)];
        sol = s.households;
        Later::Periods ahead{};
        for (int32_t d = 1; d <= nw; ++d)
            ahead[std::size_t(d)] = j - d >= 0 ? &sols[std::size_t((j - d) % ring)] : &s.households;
        const PeriodPrices& price = j == 0 ? moved : s.result.prices;
        // The older ages do not live to period s.
        solve_younger_households(s.par, s.grid, price, Later(ahead), sol, options.settings,
                                 nages - j, &counters);
        each(j, sol, price);
    }
}

// The news of a guess moved by `step` in a period s: for each distance
// j = s - t the change of the sums of period t with the steady state's
// distribution (direct[j]), and of the distribution of period t + 1
// (news[j]), both per unit of the step, against the same pass at the
// steady state's prices (`still`).
struct News {
    std::vector<Sums> direct;
    std::vector<Distribution> news;
};

News news_of(const SteadyState& s, const PeriodPrices& moved, double step,
             const std::vector<const Moved*>& still, const PathJacobianOptions& options,
             WorkCounters& counters) {
    News n;
    n.direct.resize(std::size_t(horizon));
    n.news.reserve(std::size_t(horizon));
    Statistics stats(s.grid.nk, s.grid.nl);
    backward_pass(s, moved, options, counters,
                  [&](int32_t j, const HouseholdSolution& sol, const PeriodPrices& price) {
                      Moved m = move_one_period(s, price, sol, s.dist, stats);
                      const Moved& r = *still[std::size_t(j)];
                      for (std::size_t q = 0; q < m.sums.size(); ++q)
                          n.direct[std::size_t(j)][q] = (m.sums[q] - r.sums[q]) / step;
                      const double* a = r.next.mass.data();
                      double* b = m.next.mass.data();
                      for (std::ptrdiff_t c = 0; c < m.next.mass.size(); ++c)
                          b[c] = (b[c] - a[c]) / step;
                      n.news.push_back(std::move(m.next));
                  });
    return n;
}

// The sums of the distribution changes news[j] as they move on along the
// steady state's choices: at[j][k] is their change k periods after they
// arose. Each distance on its own thread; the sums of each are formed in
// one order whatever the threads.
std::vector<std::vector<Sums>> propagated(const SteadyState& s, std::vector<Distribution>& news,
                                          int32_t threads) {
    const int32_t n = static_cast<int32_t>(news.size());
    std::vector<std::vector<Sums>> at(news.size(), std::vector<Sums>(std::size_t(horizon - 1)));
    std::atomic<int32_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        Statistics stats(s.grid.nk, s.grid.nl);
        Distribution moved(s.grid.nk, s.grid.nl);
        for (int32_t j; !failed.load(std::memory_order_relaxed) &&
                        (j = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
            try {
                Distribution& d = news[std::size_t(j)];
                for (int32_t k = 0; k + 2 <= nages; ++k) {
                    const PeriodPolicies pol{
                        s.par,     s.grid, s.result.prices, s.households, s.result.used.lbar,
                        s.settings};
                    advance_distribution(pol, d, moved, stats);
                    at[std::size_t(j)][std::size_t(k)] = as_array(period_sums(pol, d, stats));
                    // A change of the distribution has no newborns.
                    for (int32_t ie = 1; ie <= ne; ++ie) moved.mass(1, 1, ie, 1) = 0;
                    std::swap(d, moved);
                }
            } catch (...) {
#pragma omp critical(olgui_jacobian_failure)
                if (!failure) failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
    }
    if (failure) std::rethrow_exception(failure);
    return at;
}

// The implied value of each of `rows` at the steady state's prices and
// policy for the guesses `used`, from the sums `sums`.
std::vector<double> implied(const SteadyState& s, const Guesses& used, const Sums& sums,
                            const std::vector<FeedBack>& rows) {
    const PeriodPrices price = period_prices(s.par, used);
    const PeriodPolicies pol{s.par, s.grid, price, s.households, used.lbar, s.settings};
    const Aggregates a = implied_aggregates(pol, used, as_sums(sums));
    std::vector<double> out;
    for (const FeedBack& r : rows) out.push_back(a.*r.implied);
    return out;
}

} // namespace

PathJacobian::PathJacobian(int32_t periods, std::vector<FeedBack> rows,
                           std::vector<FeedBack> columns)
    : periods_(periods), rows_(std::move(rows)), columns_(std::move(columns)) {
    blocks_.assign(rows_.size() * columns_.size() * std::size_t(periods_) * std::size_t(periods_),
                   0);
}

int32_t PathJacobian::index_of(const std::vector<FeedBack>& of, double Guesses::*guess) {
    for (std::size_t i = 0; i < of.size(); ++i)
        if (of[i].guess == guess) return static_cast<int32_t>(i);
    return -1;
}

std::size_t PathJacobian::index(std::size_t r, int32_t t, std::size_t c, int32_t s) const {
    if (r >= rows_.size() || c >= columns_.size() || t < 1 || t > periods_ || s < 1 || s > periods_)
        throw std::out_of_range("PathJacobian: no such element");
    const std::size_t n = std::size_t(periods_);
    const std::size_t row = r * n + std::size_t(t - 1);
    const std::size_t col = c * n + std::size_t(s - 1);
    return row * columns_.size() * n + col;
}

PathJacobian path_jacobian(const SteadyState& s, int32_t periods,
                           const PathJacobianOptions& options, PathJacobianSummary* summary) {
    if (periods < 1) throw std::invalid_argument("path_jacobian: at least 1 period");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<FeedBack> columns = feedbacks(s.par, false);
    std::vector<FeedBack> rows = columns;
    for (const FeedBack& f : followers(s.par)) rows.push_back(f);
    PathJacobian jac(periods, rows, columns);
    const int32_t threads =
        options.settings.threads > 0 ? options.settings.threads : omp_get_max_threads();
    WorkCounters counters;
    Statistics stats(s.grid.nk, s.grid.nl);
    const Moved still = move_one_period(s, s.result.prices, s.households, s.dist, stats);
    // The pass at the steady state's own prices, which every moved pass is
    // measured against: a solve from the steady state's choices is the
    // steady state only to the precision of its root searches.
    // The continuous choice's searches do not depend on where they start:
    // there every period of that pass is the steady state itself.
    std::vector<Moved> passed;
    if (!s.households.continuous())
        backward_pass(s, s.result.prices, options, counters,
                      [&](int32_t, const HouseholdSolution& sol, const PeriodPrices& price) {
                          passed.push_back(move_one_period(s, price, sol, s.dist, stats));
                      });
    std::vector<const Moved*> reference;
    for (int32_t j = 0; j < horizon; ++j)
        reference.push_back(passed.empty() ? &still : &passed[std::size_t(j)]);

    // The aggregation's own rule, differenced at the steady state: with
    // respect to the sums, and to the period's guesses at given sums.
    const Guesses& used = s.result.used;
    const std::size_t nr = rows.size(), nsum = still.sums.size();
    std::vector<Sums> h_sums(nr);
    for (std::size_t q = 0; q < nsum; ++q) {
        const double e = 1e-6 * std::max(std::abs(still.sums[q]), 1e-3);
        Sums up = still.sums, down = still.sums;
        up[q] += e;
        down[q] -= e;
        const std::vector<double> a = implied(s, used, up, rows), b = implied(s, used, down, rows);
        for (std::size_t r = 0; r < nr; ++r) h_sums[r][q] = (a[r] - b[r]) / (2 * e);
    }
    std::vector<std::vector<double>> h_guesses(nr, std::vector<double>(columns.size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Guesses up = used, down = used;
        const double e = 1e-6 * std::max(std::abs(used.*columns[c].guess), 1e-3);
        up.*columns[c].guess += e;
        down.*columns[c].guess -= e;
        const std::vector<double> a = implied(s, up, still.sums, rows),
                                  b = implied(s, down, still.sums, rows);
        for (std::size_t r = 0; r < nr; ++r) h_guesses[r][c] = (a[r] - b[r]) / (2 * e);
    }

    double peak = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double step = step_of(options, used, columns[c]);
        if (!(step > 0)) throw std::domain_error("path_jacobian: a guess of the steady state is 0");
        Guesses moved_guess = used;
        moved_guess.*columns[c].guess += step;
        News n = news_of(s, period_prices(s.par, moved_guess), step, reference, options, counters);
        peak = std::max(peak, 2 * horizon * Distribution::bytes(s.grid.nk, s.grid.nl) +
                                  (nw + 1) *
                                      HouseholdSolution::bytes(s.grid.nk, s.grid.nl, s.par.assets));
        const std::vector<std::vector<Sums>> later = propagated(s, n.news, threads);
        // The fake news F(t, s) of every sum, periods from 0, then their
        // sums along the diagonals.
        auto news_at = [&](int32_t t, int32_t sp) -> Sums {
            if (sp >= horizon) return Sums{};
            if (t == 0) return n.direct[std::size_t(sp)];
            if (t - 1 >= horizon - 1) return Sums{};
            return later[std::size_t(sp)][std::size_t(t - 1)];
        };
        std::vector<Sums> js(std::size_t(periods) * std::size_t(periods));
        for (int32_t t = 0; t < periods; ++t)
            for (int32_t sp = 0; sp < periods; ++sp) {
                Sums v = news_at(t, sp);
                if (t > 0 && sp > 0) {
                    const Sums& before =
                        js[std::size_t(t - 1) * std::size_t(periods) + std::size_t(sp - 1)];
                    for (std::size_t q = 0; q < nsum; ++q) v[q] += before[q];
                }
                js[std::size_t(t) * std::size_t(periods) + std::size_t(sp)] = v;
            }
        for (std::size_t r = 0; r < nr; ++r)
            for (int32_t t = 1; t <= periods; ++t)
                for (int32_t sp = 1; sp <= periods; ++sp) {
                    const Sums& v =
                        js[std::size_t(t - 1) * std::size_t(periods) + std::size_t(sp - 1)];
                    double d = 0;
                    for (std::size_t q = 0; q < nsum; ++q) d += h_sums[r][q] * v[q];
                    if (t == sp) d += h_guesses[r][c];
                    jac.at(r, t, c, sp) = d;
                }
    }
    if (summary != nullptr) {
        summary->seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        summary->peak_bytes = peak + jac.bytes();
        summary->counters = counters;
    }
    return jac;
}

} // namespace olgui
