#include "solve/compensation.hpp"

#include "equilibrium/price_rules.hpp"
#include "household/consumption_value.hpp"
#include "model/memory.hpp"
#include "solve/authority_ledger.hpp"
#include "solve/compensation_step.hpp"
#include "solve/path_arrival.hpp"
#include "solve/path_iterations.hpp"
#include "solve/path_unknowns.hpp"
#include "toolbox/number_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace olgui {

namespace {

AgeMasses age_masses(const Distribution& d) {
    AgeMasses m;
    for (int32_t it = 1; it <= nages; ++it) {
        double sum = 0;
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= d.mass.extent(1); ++il)
                for (int32_t ia = 1; ia <= d.mass.extent(0); ++ia) sum += d.mass(ia, il, ie, it);
        m.age[std::size_t(it)] = sum;
        m.all += sum;
    }
    return m;
}

// What the newborn cells of `values` hold, weighted by BASE's newborn
// masses, as a cohort's welfare is.
double over_newborns(const Distribution& base, const std::array<double, ne + 1>& values) {
    double sum = 0;
    for (int32_t ie = 1; ie <= ne; ++ie) {
        const double m = base.mass(1, 1, ie, 1);
        if (m != 0) sum += m * values[std::size_t(ie)];
    }
    return sum;
}

// The least a newborn cell with mass consumes.
double poorest_newborns(const Distribution& base, const HouseholdSolution& s) {
    double least = std::numeric_limits<double>::infinity();
    for (int32_t ie = 1; ie <= ne; ++ie)
        if (base.mass(1, 1, ie, 1) != 0) least = std::min(least, double(s.copt(1, 1, ie, 1)));
    return least;
}

std::array<double, ne + 1> newborn_cells(const Array<double, 4>& v) {
    std::array<double, ne + 1> out{};
    for (int32_t ie = 1; ie <= ne; ++ie) out[std::size_t(ie)] = v(1, 1, ie, 1);
    return out;
}

// The path with the authority: its transfers, its debt, its long run.
class CompensatedPath final : public PathMap {
  public:
    CompensatedPath(const CompensationStart& start, TransitionPath& path,
                    const SolveOptions& options)
        : start_(start), path_(path), options_(options),
          masses_(age_masses(start.base.dist)), baseline_{start.base.households.v,
                                                          start.baseline.consumption,
                                                          start.baseline.masses,
                                                          start.base.dist,
                                                          start.baseline.newborn,
                                                          start.base.result.prices.y} {
        const Parameters& p = start.base.par;
        transfers_.alive = Array<double, 4>({p.nk, p.nl, ne, nages});
        transfers_.born.assign(std::size_t(start.transition.periods), 0);
        take_long_run(start.reform, start.reform.record.converged_at(start.reform.result.q));
    }

    void evaluate(const std::vector<Guesses>& guesses, TransitionResult& result) override {
        rates_.resize(guesses.size());
        for (std::size_t t = 0; t < guesses.size(); ++t)
            rates_[t] = period_prices(path_.parameters(int32_t(t + 1)), guesses[t]).r;
        if (balanced_) balance(transfers_);
        authority_.alive = &transfers_.alive;
        authority_.born = transfers_.born;
        authority_.debt = debt_of(transfers_);
        path_.iterate(guesses, result, counters_, &authority_);
        const SteadyState& after = solves_ > 0 ? long_run_state_ : start_.reform;
        result.arrival = path_arrival(result, after.result.used, after.result.agg, after.par);
    }

    void complete(TransitionResult& result) override {
        // A cell gains or loses beyond the largest of the tolerance and the
        // gaps the path and its ends are left with, as along the transition.
        const SteadyState& after = solves_ > 0 ? long_run_state_ : start_.reform;
        cohort_gains(start_.baseline, start_.base, path_,
                     gain_precision(*options_.tolerance, result, start_.base, after), result);
        const int32_t periods = static_cast<int32_t>(result.path.size());
        const HouseholdSolution& first = path_.solution(1);
        CompensatedValues values{first.v, first.copt, path_.first_period_consumption()};
        for (int32_t t = 1; t <= periods; ++t) {
            values.born_welfare.push_back(over_newborns(start_.base.dist, path_.newborn_values(t)));
            values.born_marginal.push_back(
                over_newborns(start_.base.dist, path_.newborn_marginal(t)));
            values.born_cev.push_back(result.born[std::size_t(t - 1)].cev);
            values.born_poorest.push_back(poorest_newborns(start_.base.dist, path_.solution(t)));
        }
        values.long_run_welfare = long_run_.welfare;
        values.long_run_marginal = long_run_marginal_;
        values.long_run_cev = long_run_.cev;
        values.long_run_rate = long_run_.prices.r;
        values.long_run_debt = long_run_.debt;
        values.rates = rates_;
        values.debt_after = authority_.debt.back();
        balanced_ = true;
        step_ = compensation_step(transfers_, baseline_, values, masses_, start_.base.par);
        result.compensation = outcome(step_);
    }

    // The path's floor, as the transition's: flips as large as the gap
    // (the compensation's part included) hold it where it is.
    std::optional<FlipsSeen> floor_of(const TransitionResult& result) override {
        return path_.floor_of(result);
    }

    double own_gap(std::string& decided_by) const override {
        decided_by = step_.decided_by;
        return step_.gap;
    }

    // The transfers move; the long run follows with the debt whose
    // interest its transfer pays.
    bool advance() override {
        transfers_ = std::move(step_.next);
        const double debt = -masses_.all * transfers_.long_run / long_run_.prices.r;
        if (transfers_.long_run != long_run_.transfer || debt != long_run_.debt)
            solve_long_run(transfers_.long_run, debt);
        return true;
    }

  private:
    // The debt a path carries out is its payments' present value over the
    // last discount factor, so that a small present value left at other
    // interest rates than the step's makes a large debt at the end of a
    // long path: before each path iteration the born cohorts' transfers
    // move by a common amount until the present value at its interest
    // rates is 0.
    void balance(AuthorityTransfers& t) const {
        const std::vector<double> q = discount_factors(rates_);
        const std::vector<double> weights = cohort_weights(q, masses_);
        const double value =
            present_value(alive_paid(t.alive, start_.base.dist), t.born, t.long_run, weights,
                          long_run_weight(q, masses_, long_run_.prices.r));
        double slope = 0;
        for (const double w : weights) slope += w;
        for (double& b : t.born) b -= value / slope;
    }

    std::vector<double> debt_of(const AuthorityTransfers& t) const {
        return debt_path(rates_, payments(alive_paid(t.alive, start_.base.dist), t.born, masses_));
    }

    // REFORM's economy carrying the debt, from the guesses of the last
    // such solve (REFORM's at first).
    void solve_long_run(double transfer, double debt) {
        SolveOptions o = options_;
        o.update = steady_state_update(options_.update); // Newton's steps move the path only
        o.start = solves_ > 0 ? long_run_state_.result.next : start_.reform.result.next;
        o.start_document.clear();
        o.authority = {transfer, debt};
        const RunOutcome ended = solve_ending_on_best(long_run_state_, start_.reform_inputs, o);
        ++solves_;
        const SteadyState& s = long_run_state_;
        if (!(s.result.prices.r > 0))
            throw RunStopped("the compensated path's long run has the interest rate " +
                             shortest_text(s.result.prices.r) +
                             ": the authority's debt has no present value");
        path_.end_in(s.households, s.result.used, s.result.prices, s.authority);
        take_long_run(s, ended.end == RunEnd::converged);
    }

    // What the path and the step read of a long run; `converged` when its
    // solve met the tolerance.
    void take_long_run(const SteadyState& s, bool converged) {
        const IterationResult& r = s.result;
        const PeriodTransfers paid = s.authority.period_transfers();
        const PeriodTransfers* transfers = s.authority.transfer != 0 ? &paid : nullptr;
        LongRun& l = long_run_;
        l.transfer = s.authority.transfer;
        l.debt = s.authority.debt;
        l.used = r.used;
        l.prices = r.prices;
        l.knew = r.agg.knew;
        l.welfare = over_newborns(start_.base.dist, newborn_cells(s.households.v));
        l.cev = compare::consumption_equivalent(start_.base.par.s, start_.baseline.newborn,
                                                {l.welfare, r.welfare.consumption,
                                                 l.welfare - r.welfare.consumption,
                                                 r.welfare.discounted_mass});
        const int32_t q = r.q;
        l.gap = q >= 1 && q <= s.record.iterations_run()
                    ? s.record.gaps[std::size_t(q - 1)].largest()
                    : 0;
        l.converged = converged;
        l.iterations = s.record.iterations_run();
        l.solves = solves_;
        long_run_marginal_ = over_newborns(
            start_.base.dist,
            marginal_utilities(s.par, s.grid, r.prices, s.households, s.settings, transfers));
    }

    CompensationOutcome outcome(const CompensationStep& step) const {
        CompensationOutcome o;
        o.efficiency_gain = step.efficiency_gain;
        o.present_value = step.present_value;
        o.share_compensated = step.share_compensated;
        o.alive_miss = step.alive_miss;
        o.gap = step.gap;
        const Distribution& d = start_.base.dist;
        o.alive_transfer.assign(std::size_t(nages), 0);
        o.alive_transfer[0] = transfers_.born.front();
        for (int32_t it = 2; it <= nages; ++it) {
            double paid = 0;
            for (int32_t ie = 1; ie <= ne; ++ie)
                for (int32_t il = 1; il <= d.mass.extent(1); ++il)
                    for (int32_t ia = 1; ia <= d.mass.extent(0); ++ia)
                        paid += d.mass(ia, il, ie, it) * transfers_.alive(ia, il, ie, it);
            o.alive_transfer[std::size_t(it - 1)] = paid / masses_.age[std::size_t(it)];
        }
        o.born_transfer = transfers_.born;
        const std::vector<double> q = discount_factors(rates_);
        const double r = long_run_.prices.r;
        const int32_t periods = static_cast<int32_t>(q.size());
        for (int32_t t = 1; t <= periods; ++t)
            o.born_present_value.push_back(
                member_present_value(t, transfers_.born, transfers_.long_run, q, r));
        o.debt = authority_.debt;
        o.long_run = long_run_;
        o.long_run.payments = masses_.all * long_run_.transfer;
        o.long_run.present_value =
            member_present_value(periods + 1, transfers_.born, transfers_.long_run, q, r);
        return o;
    }

    const CompensationStart& start_;
    TransitionPath& path_;
    const SolveOptions& options_;
    const AgeMasses masses_;
    const CompensationBaseline baseline_;
    AuthorityTransfers transfers_; // those of the next evaluation
    PathAuthority authority_;      // as the path reads them, with their debt
    std::vector<double> rates_;    // of the last evaluation
    bool balanced_ = false;        // the transfers have moved from none
    CompensationStep step_;
    SteadyState long_run_state_; // once solved
    int32_t solves_ = 0;
    LongRun long_run_;
    double long_run_marginal_ = 0;
    WorkCounters counters_;
};

} // namespace

void compensate(const CompensationStart& start, TransitionPath& path, const SolveOptions& options,
                PathUpdate& update, std::chrono::steady_clock::time_point clock_start,
                TransitionResult& out, const std::function<void()>& told) {
    const TransitionResult& transition = start.transition;
    CompensatedPath map(start, path, options);
    out = TransitionResult{};
    out.periods = transition.periods;
    out.from = transition.from;
    out.record.tolerance = *options.tolerance;
    const SteadyState& base = start.base;
    const PathUnknowns unknowns(base.par, base.result.used, base.result.agg.knew);
    std::vector<Guesses> guesses;
    for (const PathPeriod& p : transition.path) guesses.push_back(p.used);
    unknowns.hold_given(guesses);
    iterate_path(map, update, std::move(guesses), options, clock_start, out, told);
}

double compensation_bytes(int32_t nk, int32_t nl, int32_t periods, int32_t max_iterations,
                          AssetChoice assets) {
    const double cells = double(nk > 0 ? nk : 0) * (nl > 0 ? nl : 0) * ne * nages;
    const double t = periods > 0 ? periods : 0;
    // The transfers of the step (now, aims, next), the baseline's two
    // parts, the two marginal layers of the path; of every period a few
    // numbers of the ledger and the outcome.
    return steady_state_bytes(nk, nl, max_iterations, true, assets) + 7 * cells * sizeof(double) +
           t * (12 * sizeof(double) + (ne + 1) * sizeof(double));
}

} // namespace olgui
