#include "solve/steady_state.hpp"
#include "solve/outer_iteration.hpp"

#include "inputs/scenario.hpp"
#include "model/memory.hpp"
#include "model/startup.hpp"
#include "report/report.hpp"
#include "solve/start_document.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/input_error.hpp"

#include <optional>

namespace olgui {

void start_steady_state(SteadyState& s, int32_t planned, double tolerance,
                        const std::optional<Guesses>& start) {
    const int32_t nk = s.par.nk, nl = s.par.nl;
    s.households = HouseholdSolution(nk, nl);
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

// The report of the iteration in s.result, and the observer told; `last`
// when the run ends on it.
void report(const SteadyState& s, const RunOptions& options, RunObserver* observer, bool last) {
    if (observer != nullptr) observer->report_due();
    if (!options.report_file.empty()) write_report(options.report_file, s.view());
    if (observer != nullptr) observer->iteration_done(s.view(), last);
}

// Iterations until the gap is below the tolerance. One that does not get
// there ends on the report of its best iteration, the one of smallest gap.
RunOutcome run_to_tolerance(SteadyState& s, const RunOptions& options, Console& console,
                            GuessUpdate& update, RunObserver* observer) {
    ToleranceStop stop(s.record.tolerance, options.max_iterations);
    // Only what the report and the results document read of it.
    std::optional<IterationResult> best;
    while (true) {
        s.record.planned = s.result.q + 1; // the record holds the iterations run
        iterate(s, console, update);
        const int32_t q = s.result.q;
        const std::optional<RunEnd> end =
            stop.after(q, s.record.gaps.back().largest(), s.record.kq);
        if (stop.best() == q && end != RunEnd::converged) best = s.result;
        // A run that ends here ends on this report, unless an earlier
        // iteration's is better (a converged one is the best).
        const bool earlier = end && best && stop.best() != q;
        report(s, options, observer, end && !earlier);
        if (!end) continue;
        if (earlier) {
            // The best iteration's results, with the whole record of the run.
            s.result = std::move(*best);
            s.guesses = s.result.next;
            report(s, options, observer, true);
        }
        return {*end, s.result.q};
    }
}

} // namespace

RunOutcome run(SteadyState& s, const RunOptions& options, Console& console, std::ostream& notices,
               RunObserver* observer) {
    const ParameterRequest request{options.parameter_file, options.overrides, options.strict,
                                   options.after_key};
    std::string parameter_bytes, profile_bytes;
    int problems =
        read_parameters(s.par, s.inputs.parameters_read, request, notices, &parameter_bytes);
    problems += read_profile_file(s.inputs.raw_profile, options.profile_file, options.strict,
                                  notices, &profile_bytes);
    if (options.strict && problems > 0)
        throw InputError("--strict: the inputs have the faults above; nothing was computed");
    std::optional<Guesses> start = options.start;
    if (!options.start_file.empty())
        start = start_from_document(options.start_file, s.par, options.start_option);
    if (observer != nullptr) observer->inputs_read(s.inputs, parameter_bytes, profile_bytes);
    const int32_t planned = options.tolerance ? options.max_iterations : options.iterations;
    s.settings = options.settings;
    s.keeps_best = options.tolerance.has_value();
    s.record.planned = planned;
    check_memory(steady_state_bytes(s.par.nk, s.par.nl, planned, s.keeps_best));
    s.grid = make_grids(s.par, s.inputs.raw_profile, options.profile_file);
    start_steady_state(s, planned, options.tolerance.value_or(default_tolerance), start);
    s.inputs.method = {options.update, options.tolerance, planned, s.guesses, options.start_file};
    GuessUpdate update(options.update);
    RunOutcome outcome;
    if (options.tolerance) {
        outcome = run_to_tolerance(s, options, console, update, observer);
    } else {
        while (s.result.q < planned) {
            iterate(s, console, update);
            report(s, options, observer, s.result.q == planned);
        }
        outcome = {RunEnd::count_done, s.result.q};
    }
    console.flush();
    return outcome;
}

} // namespace olgui
