#include "solve/steady_state.hpp"
#include "solve/outer_iteration.hpp"

#include "inputs/fingerprint.hpp"
#include "inputs/run_choice.hpp"
#include "inputs/scenario.hpp"
#include "model/memory.hpp"
#include "model/startup.hpp"
#include "report/report.hpp"
#include "solve/start_document.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/input_error.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace olgui {

void start_steady_state(SteadyState& s, int32_t planned, double tolerance,
                        const std::optional<Guesses>& start) {
    const int32_t nk = s.par.nk, nl = s.par.nl;
    s.households = HouseholdSolution(nk, nl, s.par.assets);
    s.dist = Distribution(nk, nl);
    s.result = IterationResult{};
    s.result.stats = Statistics(nk, nl);
    // What the progress lines of the first iteration show as the last
    // aggregates, and the guesses it starts from.
    s.result.agg.knew = 1.1;
    s.result.agg.nnew = 0.2;
    s.result.agg.lnew = 0.3;
    s.guesses = start.value_or(Guesses{2.5, 0.2, 0.3, double(0.2f), 0.2});
    s.record = ConvergenceRecord{};
    s.record.planned = planned;
    s.record.tolerance = tolerance;
    s.time0 = SECNDS(0.0f);
}

namespace {

// The observer told of the iteration in s.result; `last` when the run
// ends on it.
void report(const SteadyState& s, RunObserver* observer, bool last) {
    if (observer == nullptr) return;
    observer->report_due();
    observer->iteration_done(s.view(), last);
}

// Iterations until the gap is below the tolerance. One that does not get
// there ends on the report of its best iteration, the one of smallest gap.
RunOutcome run_to_tolerance(SteadyState& s, const SolveOptions& options, Console& console,
                            GuessUpdate& update, RunObserver* observer) {
    ToleranceStop stop(s.record.tolerance, options.max_iterations, stall_iterations,
                       least_progress);
    // Only what the report and the results document read of it.
    BestResults<IterationResult> best;
    FloorWatch floor;
    while (true) {
        s.record.planned = s.result.q + 1; // the record holds the iterations run
        iterate(s, console, update);
        const int32_t q = s.result.q;
        const double gap = s.record.gaps.back().largest();
        std::optional<RunEnd> end = stop.after(q, gap, s.record.kq);
        // Households whose grid choices flip hold the gap where it is.
        if (!end && floor.after(flips_seen(s.result.used, s.flips), gap)) {
            end = RunEnd::floor;
            s.record.floor = floor.words();
        }
        best.after(stop, q, end, s.result);
        // Anderson's steps trapped in a cycle, or stalled: damped steps from
        // the best iteration may still get there (a warm start can land
        // where the secants mislead and the halving does not).
        const IterationResult* kept = best.kept();
        const bool falls_back =
            (end == RunEnd::cycling || end == RunEnd::stalled || end == RunEnd::floor) &&
            options.update == Update::anderson && s.record.damped_after == 0 && kept != nullptr;
        if (falls_back) {
            end.reset();
            update.fall_back();
            stop.go_on_after(q);
            s.record.damped_after = q;
            s.record.floor.clear();
            floor = FloorWatch{};
            s.result.next = damped_guesses(kept->used, kept->agg);
            s.guesses = s.result.next;
        }
        // A run that ends here ends on this report, unless an earlier
        // iteration's is better (a converged one is the best).
        const bool earlier = end && best.earlier(stop, q);
        report(s, observer, end && !earlier);
        if (!end) continue;
        if (earlier) {
            // The best iteration's results, with the whole record of the run.
            s.result = best.take();
            s.guesses = s.result.next;
            report(s, observer, true);
        }
        return {*end, s.result.q};
    }
}

// The report file written before the caller's observer hears of an
// iteration.
class ReportWriter final : public RunObserver {
  public:
    ReportWriter(const std::string& file, RunObserver* next) : file_(file), next_(next) {}
    void inputs_read(RunInputs& inputs, std::string_view parameters,
                     std::string_view profile) override {
        if (next_ != nullptr) next_->inputs_read(inputs, parameters, profile);
    }
    void report_due() override {
        if (next_ != nullptr) next_->report_due();
    }
    void iteration_done(const RunView& view, bool last) override {
        write_report(file_, view);
        if (next_ != nullptr) next_->iteration_done(view, last);
    }

  private:
    const std::string& file_;
    RunObserver* next_;
};

} // namespace

RunOutcome solve_steady_state(SteadyState& s, const EconomyInputs& economy,
                              const SolveOptions& options, Console& console,
                              RunObserver* observer) {
    s.par = economy.par;
    s.par.assets = options.assets;
    s.inputs.parameters_read = economy.parameters_read;
    s.inputs.raw_profile = economy.raw_profile;
    if (observer != nullptr)
        observer->inputs_read(s.inputs, economy.parameter_text, economy.profile_text);
    const int32_t planned = options.tolerance ? options.max_iterations : options.iterations;
    s.settings = options.settings;
    s.authority = options.authority;
    s.keeps_best = options.tolerance.has_value();
    s.record.planned = planned;
    check_memory(steady_state_bytes(s.par.nk, s.par.nl, planned, s.keeps_best, s.par.assets));
    s.grid = make_grids(s.par, s.inputs.raw_profile, economy.profile_file);
    start_steady_state(s, planned, options.tolerance.value_or(default_tolerance), options.start);
    s.inputs.method = {options.update, options.tolerance, planned, s.guesses,
                       options.start_document};
    GuessUpdate update(options.update);
    RunOutcome outcome;
    if (options.tolerance) {
        outcome = run_to_tolerance(s, options, console, update, observer);
    } else {
        while (s.result.q < planned) {
            iterate(s, console, update);
            report(s, observer, s.result.q == planned);
        }
        outcome = {RunEnd::count_done, s.result.q};
    }
    console.flush();
    return outcome;
}

RunOutcome solve_ending_on_best(SteadyState& s, const EconomyInputs& economy,
                                const SolveOptions& options) {
    Console quiet(nullptr);
    const RunOutcome outcome = solve_steady_state(s, economy, options, quiet);
    if (outcome.end == RunEnd::converged || outcome.reported == s.record.iterations_run())
        return outcome;
    const ConvergenceRecord record = s.record;
    SolveOptions to_best = options;
    to_best.tolerance.reset();
    to_best.iterations = outcome.reported;
    SteadyState best;
    solve_steady_state(best, economy, to_best, quiet);
    best.record = record;
    s = std::move(best);
    return outcome;
}

RunOutcome run(SteadyState& s, const RunOptions& options, Console& console, std::ostream& notices,
               RunObserver* observer) {
    // One source of the first guesses: a document read later would
    // silently replace the guesses given.
    if (options.solve.start && !options.start_file.empty())
        throw std::invalid_argument("run: both start guesses and a start document given");
    const EconomyInputs economy = read_economy(options.inputs, notices);
    SolveOptions solve = options.solve;
    if (!options.start_file.empty()) {
        std::string warning;
        solve.start = start_from_document(options.start_file, economy.par, &warning);
        solve.start_document = options.start_file;
        if (!warning.empty()) warn_about_inputs(options.inputs, warning, notices);
    }
    if (options.report_file.empty())
        return solve_steady_state(s, economy, solve, console, observer);
    ReportWriter writer(options.report_file, observer);
    return solve_steady_state(s, economy, solve, console, &writer);
}

std::string steady_state_fingerprint(const EconomyInputs& economy, const SolveOptions& o) {
    RunChoice choice;
    choice.iterations = o.iterations;
    choice.tolerance = o.tolerance;
    choice.max_iterations = o.max_iterations;
    choice.update = update_name(o.update);
    choice.assets = o.assets;
    std::string options = fingerprint_options(choice);
    for (const Override& set : economy.parameters_read.overrides)
        options += " set " + set.key + "=" + set.value;
    return fingerprint(economy.parameter_text, economy.profile_text, o.iterations, options);
}

} // namespace olgui
