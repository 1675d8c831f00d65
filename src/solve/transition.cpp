#include "solve/transition.hpp"

#include "inputs/one_economy.hpp"
#include "model/memory.hpp"
#include "model/parameter_fields.hpp"
#include "model/startup.hpp"
#include "solve/cohort_welfare.hpp"
#include "solve/path_update.hpp"
#include "solve/start_document.hpp"
#include "solve/transition_path.hpp"
#include "toolbox/input_error.hpp"

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

namespace olgui {

namespace {

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The two economies are one: they may differ in policy alone.
void check_one_economy(const EconomyInputs& base, const EconomyInputs& reform,
                       const TransitionOptions& o) {
    KeyValues values[2];
    for (std::size_t k = 0; k < parameter_key_count; ++k) {
        values[0][k] = parameter_fields[k].of(base.par);
        values[1][k] = parameter_fields[k].of(reform.par);
    }
    if (const std::string difference =
            economy_difference(o.base_name, o.reform_name, values[0], values[1],
                               base.raw_profile == reform.raw_profile);
        !difference.empty())
        throw InputError(difference);
}

void check_options(const TransitionOptions& o) {
    if (o.periods < 1) throw InputError("--periods: at least 1 period");
    if (o.from < 1 || o.from > o.periods)
        throw InputError("--from " + std::to_string(o.from) +
                         ": the reform's first period must lie in 1.." + std::to_string(o.periods));
    if (!o.solve.tolerance || !(*o.solve.tolerance > 0))
        throw InputError("--tol: a positive number");
    if (o.solve.max_iterations < 1) throw InputError("--max-iterations: at least 1");
}

// A steady state to the tolerance. One that misses it ends on its best
// iteration's report, but its arrays are of its last iteration: it is
// solved again to that iteration, which gives that iteration's values and
// distribution to the last bit.
RunOutcome solve_end(SteadyState& s, const EconomyInputs& economy, const SolveOptions& o) {
    Console quiet(nullptr);
    const RunOutcome outcome = solve_steady_state(s, economy, o, quiet);
    if (outcome.end == RunEnd::converged || outcome.reported == s.record.iterations_run())
        return outcome;
    const ConvergenceRecord record = s.record;
    SolveOptions to_best = o;
    to_best.tolerance.reset();
    to_best.iterations = outcome.reported;
    SteadyState best;
    solve_steady_state(best, economy, to_best, quiet);
    best.record = record;
    s = std::move(best);
    return outcome;
}

// The caller's observer, told first the notices about the inputs of each
// steady state, as a run reading its folder tells them.
class NoticesFirst final : public TransitionObserver {
  public:
    NoticesFirst(std::ostream& notices, std::string base, std::string reform,
                 TransitionObserver* next)
        : notices_(notices), base_(std::move(base)), reform_(std::move(reform)), next_(next) {}
    void steady_state_begins(const char* which) override {
        notices_ << (std::string_view(which) == "base" ? base_ : reform_) << std::flush;
        if (next_ != nullptr) next_->steady_state_begins(which);
    }
    void steady_state_done(const char* which, const SteadyState& s,
                           const RunOutcome& outcome) override {
        if (next_ != nullptr) next_->steady_state_done(which, s, outcome);
    }
    void path_iteration_done(const TransitionRun& run) override {
        if (next_ != nullptr) next_->path_iteration_done(run);
    }

  private:
    std::ostream& notices_;
    std::string base_, reform_;
    TransitionObserver* next_;
};

// G_R + (G_B - G_R) 0.95^(t - 1), and the first period's capital given.
std::vector<Guesses> start_path(const SteadyState& base, const SteadyState& reform,
                                int32_t periods) {
    const Guesses& b = base.result.used;
    const Guesses& r = reform.result.used;
    std::vector<Guesses> path{std::size_t(periods)};
    double w = 1;
    for (int32_t t = 1; t <= periods; ++t, w *= 0.95) {
        Guesses& g = path[std::size_t(t - 1)];
        g.kbar = r.kbar + (b.kbar - r.kbar) * w;
        g.nbar = r.nbar + (b.nbar - r.nbar) * w;
        g.lbar = r.lbar + (b.lbar - r.lbar) * w;
        g.tau = r.tau + (b.tau - r.tau) * w;
        g.wmin = r.wmin + (b.wmin - r.wmin) * w;
    }
    path[0].kbar = base.result.agg.knew;
    return path;
}

// Every period's gaps, and the largest of them, NaN when one is
// undefined, with the part and the period that decide it.
double path_gap(const TransitionPath& path, TransitionResult& result, std::string& decided_by) {
    double gap = 0;
    for (std::size_t t = 0; t < result.path.size(); ++t) {
        PathPeriod& p = result.path[t];
        p.gaps =
            measure_gaps(p.used, p.prices, p.agg, path.parameters(static_cast<int32_t>(t) + 1));
        const double g = p.gaps.largest();
        if (std::isnan(g) || g > gap) {
            gap = g;
            decided_by = std::string(p.gaps.largest_name()) + " of period " + std::to_string(t + 1);
        }
        if (std::isnan(g)) return g;
    }
    return gap;
}

void require_usable(const std::vector<Guesses>& guesses, int32_t iteration) {
    for (std::size_t t = 0; t < guesses.size(); ++t) {
        const Guesses& g = guesses[t];
        for (const auto& [name, value] : {std::pair{"kbar", g.kbar}, {"nbar", g.nbar}})
            if (!(value > 0) || !std::isfinite(value))
                throw RunStopped("path stopped after iteration " + std::to_string(iteration) +
                                 ": " + name + " of period " + std::to_string(t + 1) + " = " +
                                 number_text(value) + " is not a positive number");
    }
}

} // namespace

double transition_bytes(int32_t nk, int32_t nl, int32_t periods, AssetChoice assets) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0, t = periods > 0 ? periods : 0;
    const double cells = k * l * ne * nages;
    // Of every period: the choices (with the continuous choice, the assets
    // kept too) and the search costs; the values of two periods, three
    // arrays of consumption parts, two distributions, and the baseline's
    // parts of every cell.
    const double choices = sizeof(float) + sizeof(int32_t) + sizeof(double) +
                           (assets == AssetChoice::continuous ? sizeof(double) : 0);
    const double per_period = cells * choices + k * ne * nw * sizeof(int32_t) + sizeof(PathPeriod) +
                              2 * (ne + 1) * sizeof(double) + 2 * sizeof(CohortGain);
    return t * per_period + 7 * cells * sizeof(double) + Distribution::bytes(nk, nl) * 2;
}

void run_transition(TransitionRun& run, const TransitionFolders& folders,
                    const TransitionOptions& options, std::ostream& notices,
                    TransitionObserver* observer) {
    check_options(options);
    std::ostringstream said[2];
    const std::string names[2] = {folders.base, folders.reform};
    EconomyInputs economies[2];
    for (int i = 0; i < 2; ++i) {
        InputRequest request;
        request.parameter_file = names[i] + "/Parameter.txt";
        request.profile_file = names[i] + "/germanprod.txt";
        economies[i] = read_economy(request, said[i]);
    }
    TransitionOptions named = options;
    named.base_name = folders.base;
    named.reform_name = folders.reform;
    named.base_start.reset();
    named.base_start_document.clear();
    if (!folders.base_start.empty()) {
        // Where the base's own solve would find a document that does not fit.
        check_one_economy(economies[0], economies[1], named);
        std::string warning;
        named.base_start =
            start_from_document(folders.base_start, economies[0].par, &warning, "--base-start");
        if (!warning.empty()) notices << "olgui: warning: " << warning << '\n';
        named.base_start_document = folders.base_start;
    }
    NoticesFirst told(notices, said[0].str(), said[1].str(), observer);
    solve_transition(run, economies[0], economies[1], named, &told);
}

void solve_transition(TransitionRun& run, const EconomyInputs& base, const EconomyInputs& reform,
                      const TransitionOptions& options, TransitionObserver* observer) {
    const auto start = std::chrono::steady_clock::now();
    check_options(options);
    check_one_economy(base, reform, options);
    const Parameters& p = base.par;
    const int32_t max_iterations = options.solve.max_iterations;
    const double tolerance = *options.solve.tolerance;
    // Before anything is solved: the path, and the two steady states.
    const AssetChoice assets = options.solve.assets;
    check_memory(transition_bytes(p.nk, p.nl, options.periods, assets) +
                 2 * steady_state_bytes(p.nk, p.nl, max_iterations, true, assets));
    if (observer != nullptr) observer->steady_state_begins("base");
    SolveOptions base_solve = options.solve;
    if (options.base_start) {
        base_solve.start = options.base_start;
        base_solve.start_document = options.base_start_document;
    }
    run.base_outcome = solve_end(run.base, base, base_solve);
    if (observer != nullptr) observer->steady_state_done("base", run.base, run.base_outcome);
    if (observer != nullptr) observer->steady_state_begins("reform");
    run.reform_outcome = solve_end(run.reform, reform, options.solve);
    if (observer != nullptr) observer->steady_state_done("reform", run.reform, run.reform_outcome);

    TransitionResult& result = run.result;
    result = TransitionResult{};
    result.periods = options.periods;
    result.from = options.from;
    result.record.tolerance = tolerance;
    TransitionPath path(run.base.par, run.reform.par, run.base.grid, run.reform.households,
                        run.reform.result.prices, run.base.dist, options.periods, options.from,
                        options.solve.settings);
    const BaselineCohorts baseline = baseline_cohorts(run.base);
    std::vector<Guesses> guesses = start_path(run.base, run.reform, options.periods);
    PathUpdate update(options.solve.update, run.base.result.used);
    WorkCounters counters;
    std::optional<TransitionResult> best;
    double best_gap = std::numeric_limits<double>::infinity();
    int32_t best_p = 0;
    for (int32_t p_iter = 1;; ++p_iter) {
        require_usable(guesses, p_iter - 1);
        path.iterate(guesses, result, counters);
        std::string decided_by;
        const double gap = path_gap(path, result, decided_by);
        if (std::isnan(gap))
            throw RunStopped("path stopped in iteration " + std::to_string(p_iter) + ": " +
                             decided_by + " is not a number");
        cohort_gains(baseline, run.base, path, result);
        result.record.gaps.push_back(gap);
        result.record.decided_by.push_back(decided_by);
        result.record.seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        result.record.reported = p_iter;
        if (gap < best_gap) {
            best_gap = gap;
            best_p = p_iter;
            best = result;
        }
        const int32_t period = cycle_period(result.record.gaps);
        std::string end;
        if (gap < tolerance)
            end = "converged";
        else if (p_iter >= max_iterations)
            end = "limit";
        else if (period > 0 && p_iter - best_p >= 2 * period)
            end = "cycling";
        else if (p_iter - best_p >= path_stall_iterations)
            end = "stalled";
        if (!end.empty()) result.record.end = end;
        if (observer != nullptr) observer->path_iteration_done(run);
        if (!end.empty()) {
            if (best_p != p_iter) {
                const TransitionRecord record = result.record;
                result = std::move(*best);
                result.record = record;
                result.record.reported = best_p;
                if (observer != nullptr) observer->path_iteration_done(run);
            }
            return;
        }
        std::vector<Aggregates> implied(result.path.size());
        for (std::size_t t = 0; t < implied.size(); ++t) implied[t] = result.path[t].agg;
        guesses = update.next(run.base.par, guesses, implied, gap);
    }
}

} // namespace olgui
