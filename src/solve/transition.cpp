#include "solve/transition.hpp"

#include "inputs/one_economy.hpp"
#include "model/memory.hpp"
#include "model/parameter_fields.hpp"
#include "model/startup.hpp"
#include "solve/cohort_welfare.hpp"
#include "solve/compensation.hpp"
#include "solve/newton_path.hpp"
#include "solve/path_arrival.hpp"
#include "solve/path_iterations.hpp"
#include "solve/path_jacobian.hpp"
#include "solve/path_update.hpp"
#include "solve/start_document.hpp"
#include "solve/transition_path.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

namespace olgui {

namespace {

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

// The Jacobian of the path around REFORM's steady state. The grid's
// discrete choices have no derivative: for the grid model it is that of
// the continuous model at REFORM's policy, whose aggregates are the grid
// model's smoothed, solved from the grid model's steady state.
PathJacobian reform_jacobian(const TransitionRun& run, const EconomyInputs& reform,
                             const SolveOptions& solve, int32_t periods,
                             TransitionObserver* observer) {
    PathJacobianOptions o;
    o.settings = solve.settings;
    PathJacobianSummary summary;
    PathJacobian jacobian;
    if (run.reform.households.continuous()) {
        jacobian = path_jacobian(run.reform, periods, o, &summary);
    } else {
        SolveOptions smooth = solve;
        smooth.assets = AssetChoice::continuous;
        smooth.start = run.reform.result.used;
        smooth.start_document.clear();
        SteadyState s;
        solve_ending_on_best(s, reform, smooth);
        jacobian = path_jacobian(s, periods, o, &summary);
    }
    if (observer != nullptr) observer->jacobian_done(summary);
    return jacobian;
}

// The caller's observer, told first the notices about the inputs of each
// steady state, as a run reading its folder tells them.
class NoticesFirst final : public TransitionObserver {
  public:
    NoticesFirst(std::ostream& notices, std::string base, std::string reform,
                 TransitionObserver* next)
        : notices_(notices), base_(std::move(base)), reform_(std::move(reform)), next_(next) {}
    void accepted() override {
        if (next_ != nullptr) next_->accepted();
    }
    void steady_state_begins(const char* which) override {
        notices_ << (std::string_view(which) == "base" ? base_ : reform_) << std::flush;
        if (next_ != nullptr) next_->steady_state_begins(which);
    }
    void steady_state_done(const char* which, const SteadyState& s,
                           const RunOutcome& outcome) override {
        if (next_ != nullptr) next_->steady_state_done(which, s, outcome);
    }
    void jacobian_done(const PathJacobianSummary& summary) override {
        if (next_ != nullptr) next_->jacobian_done(summary);
    }
    void path_iteration_done(const TransitionRun& run) override {
        if (next_ != nullptr) next_->path_iteration_done(run);
    }
    void compensated_iteration_done(const TransitionRun& run) override {
        if (next_ != nullptr) next_->compensated_iteration_done(run);
    }

  private:
    std::ostream& notices_;
    std::string base_, reform_;
    TransitionObserver* next_;
};

// G_R + (G_B - G_R) 0.95^(t - 1).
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
    return path;
}

// The path of the model: every period's households and distribution, how
// far its end is from REFORM's steady state, and the cohorts' gains.
class ModelPath final : public PathMap {
  public:
    ModelPath(TransitionPath& path, const SteadyState& base, const SteadyState& reform,
              const BaselineCohorts& baseline, double tolerance)
        : path_(path), base_(base), reform_(reform), tolerance_(tolerance), baseline_(baseline) {}
    void evaluate(const std::vector<Guesses>& guesses, TransitionResult& result) override {
        path_.iterate(guesses, result, counters_);
        result.arrival = path_arrival(result, reform_.result.used, reform_.result.agg, reform_.par);
    }
    // A cell's gain counts where it is beyond the largest of the
    // tolerance and the gaps the path and its ends are left with.
    void complete(TransitionResult& result) override {
        cohort_gains(baseline_, base_, path_, gain_precision(tolerance_, result, base_, reform_),
                     result);
    }
    std::optional<FlipsSeen> floor_of(const TransitionResult& result) override {
        return path_.floor_of(result);
    }

  private:
    TransitionPath& path_;
    const SteadyState& base_;
    const SteadyState& reform_;
    const double tolerance_;
    const BaselineCohorts& baseline_;
    WorkCounters counters_;
};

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
    // The grid's choices of the period being solved, kept to find those
    // that flip.
    const double kept = assets == AssetChoice::grid ? cells * (sizeof(int32_t) + sizeof(float)) : 0;
    return t * per_period + 7 * cells * sizeof(double) + Distribution::bytes(nk, nl) * 2 + kept;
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
                 2 * steady_state_bytes(p.nk, p.nl, max_iterations, true, assets) +
                 (options.compensate
                      ? compensation_bytes(p.nk, p.nl, options.periods, max_iterations, assets)
                      : 0));
    if (observer != nullptr) observer->accepted();
    if (observer != nullptr) observer->steady_state_begins("base");
    // Newton's steps move the path only.
    SolveOptions end_solve = options.solve;
    end_solve.update = steady_state_update(options.solve.update);
    SolveOptions base_solve = end_solve;
    if (options.base_start) {
        base_solve.start = options.base_start;
        base_solve.start_document = options.base_start_document;
    }
    run.base_outcome = solve_ending_on_best(run.base, base, base_solve);
    run.base.inputs.fingerprint = steady_state_fingerprint(base, base_solve);
    if (observer != nullptr) observer->steady_state_done("base", run.base, run.base_outcome);
    if (observer != nullptr) observer->steady_state_begins("reform");
    run.reform_outcome = solve_ending_on_best(run.reform, reform, end_solve);
    run.reform.inputs.fingerprint = steady_state_fingerprint(reform, end_solve);
    if (observer != nullptr) observer->steady_state_done("reform", run.reform, run.reform_outcome);

    TransitionResult& result = run.result;
    result = TransitionResult{};
    result.periods = options.periods;
    result.from = options.from;
    result.record.tolerance = tolerance;
    TransitionPath path(run.base.par, run.reform.par, run.base.grid, run.reform.households,
                        run.reform.result.used, run.reform.result.prices, run.base.dist,
                        options.periods, options.from, options.solve.settings);
    const BaselineCohorts baseline = baseline_cohorts(run.base);
    ModelPath model(path, run.base, run.reform, baseline, tolerance);
    // Capital and labour measured against the base's guesses; period 1
    // holds what the base's distribution holds.
    const PathUnknowns unknowns(run.base.par, run.base.result.used, run.base.result.agg.knew);
    std::vector<Guesses> guesses = start_path(run.base, run.reform, options.periods);
    unknowns.hold_given(guesses);
    PathJacobian jacobian;
    if (options.solve.update == Update::newton)
        jacobian = reform_jacobian(run, reform, end_solve, options.periods, observer);
    // The compensated path's update is a fresh one of the same kind (the
    // Jacobian is REFORM's, near the long run it ends in).
    auto make_update = [&]() -> std::unique_ptr<PathUpdate> {
        if (options.solve.update == Update::newton)
            return std::make_unique<NewtonPath>(jacobian, unknowns, options.periods,
                                                NewtonPathOptions{options.broyden});
        return make_path_update(options.solve.update, run.base.par, unknowns);
    };
    iterate_path(model, *make_update(), std::move(guesses), options.solve, start, result, [&] {
        if (observer != nullptr) observer->path_iteration_done(run);
    });
    if (!options.compensate) return;
    run.compensated.emplace();
    const CompensationStart from{run.base, run.reform, reform, baseline, run.result};
    compensate(from, path, options.solve, *make_update(), std::chrono::steady_clock::now(),
               *run.compensated, [&] {
                   if (observer != nullptr) observer->compensated_iteration_done(run);
               });
}

} // namespace olgui
