/*
 * Runs the model: run reads the inputs, prepares the state and repeats iterate, either a fixed
 * number of times or through run_to_tolerance, and verdict then puts into words why a run fell
 * short. Each iteration turns the guesses in ModelState into prices, lets the steps work on the
 * same state in order, records the gaps and leaves the guesses for the next one. A NaN or
 * non-positive aggregate ends the run with RunStopped.
 */
#include "driver/run.hpp"

#include "driver/accelerated_update.hpp"
#include "driver/startup.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/scenario.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace olgui {

namespace {

std::string stop_message(const char* name, double value, int32_t q) {
    char buf[160];
    // A finite value gets here only by failing the positive check, so -0.5 "is not a positive
    // number", while NaN and infinity are "not a finite number".
    std::snprintf(buf, sizeof buf, "run stopped in iteration %d: %s = %.17g is not a %s number", q,
                  name, value, std::isfinite(value) ? "positive" : "finite");
    return buf;
}

void require_positive(const char* name, double value, int32_t q) {
    // The negated comparison is true for NaN as well as for zero and negative values.
    if (!(value > 0) || !std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

void require_finite(const char* name, double value, int32_t q) {
    if (!std::isfinite(value)) throw RunStopped(stop_message(name, value, q));
}

// Prices are the marginal products of y = kbar^alp * nbar^(1 - alp), unless the scenario gives
// them. With alp 0.5, kbar 4, nbar 1 and del 0.1, r is 0.25 - 0.1 = 0.15, w is 1 and y is 2. Both
// aggregates must be positive, which iterate checks first.
void set_prices(ModelState& m) {
    constexpr int32_t nw = ModelState::nw, nr = ModelState::nr;
    if (prices_given(m.scen)) {
        m.r = m.r0;
        m.w = m.w0;
    } else {
        m.r = m.alp * std::pow(m.kbar, m.alp - 1) * std::pow(m.nbar, 1 - m.alp) - m.del;
        m.w = (1 - m.alp) * std::pow(m.kbar, m.alp) * std::pow(m.nbar, -m.alp);
    }
    m.y = std::pow(m.nbar, 1 - m.alp) * std::pow(m.kbar, m.alp);
    // Where spending is given, wmin stays the guess left by the last iteration. The product is a
    // double before it is divided by nw, so the ages enter as 60 / 40 = 1.5; (nr + nw) / nw on its
    // own would be integer division and give 1.
    if (!spending_given(m.scen)) m.wmin = (nr + nw) * (1 - m.tau) * m.varw * m.w * m.nbar / nw;
    m.pen = (nr + nw) * (1 - m.tau) * m.varb * m.w * m.nbar / nw;
    m.gtr = spending_given(m.scen) ? m.tr0 : m.vartr * m.y;
}

} // namespace

// One pass from guesses to implied values. The caller must have set nq to at least the new q, as
// kq holds nq entries.
void iterate(ModelState& m, const IterationSteps& steps, Console& console,
             const GuessUpdate& update) {
    m.q = m.q + 1;
    require_positive("kbar", m.kbar, m.q);
    require_positive("nbar", m.nbar, m.q);
    set_prices(m);
    // Copied before the steps run, since they change the state and the gaps need the values this
    // iteration worked with.
    const Guesses used = guesses_of(m);
    steps.retirees(m, console);
    steps.workers(m, console);
    steps.distribution(m, console);
    steps.aggregation(m);
    const std::pair<const char*, double> checked[] = {
        {"knew", m.knew}, {"nnew", m.nnew}, {"kbar", m.kbar}, {"nbar", m.nbar},
        {"lbar", m.lbar}, {"tau", m.tau},   {"wmin", m.wmin}};
    // Stops before a NaN or infinity can enter the record of gaps or this iteration's report.
    for (const auto& [name, value] : checked) require_finite(name, value, m.q);
    m.convergence.gaps.push_back(measure_gaps(used, m));
    // Must follow measure_gaps, which reads the new wmin from the state that the update may
    // overwrite. With no update set, the damped guesses stay.
    if (update) update(m, used, m.convergence.gaps.back().largest());
    steps.inequality(m);
    steps.report(m);
}

namespace {

// Iterations until the gap is below the tolerance. One that does not get
// there ends on the report of its best iteration, the one of smallest gap.
RunOutcome run_to_tolerance(ModelState& m, const RunOptions& options, const IterationSteps& steps,
                            Console& console, const GuessUpdate& update) {
    const double tolerance = m.convergence.tolerance;
    std::optional<ModelState> best;
    double best_gap = std::numeric_limits<double>::infinity();
    int32_t best_q = 0;
    const auto after = [&](const ModelState& state, bool last) {
        if (options.after_iteration) options.after_iteration(state, last);
    };
    while (true) {
        m.nq = m.q + 1; // the record holds the iterations run
        iterate(m, steps, console, update);
        const double gap = m.convergence.gaps.back().largest();
        // No second report is needed, as iterate has just written the one for this iteration. A
        // NaN gap fails this test and the next, so it neither converges nor becomes the best.
        if (gap < tolerance) {
            after(m, true);
            return {RunEnd::converged, m.q};
        }
        // The whole state, as whatever the report and the results document
        // read of it must be that iteration's: up to twice the memory.
        if (gap <= best_gap) {
            // A tie goes to the later iteration, which also restarts the count of iterations
            // without improvement.
            best_gap = gap;
            best_q = m.q;
            best = m;
        }
        const int32_t period = cycle_period(capital_record(m));
        // count_done stands here for "go on". The limit is tested first and so wins over the other
        // reasons. With period 3 and the best at iteration 10, cycling ends the run at iteration
        // 16 at the earliest.
        RunEnd end = RunEnd::count_done;
        if (m.q >= options.max_iterations) {
            end = RunEnd::limit;
        } else if (period > 0 && m.q - best_q >= 2 * period) {
            end = RunEnd::cycling;
        } else if (m.q - best_q >= stall_iterations) {
            end = RunEnd::stalled;
        }
        const bool best_before = best && best_q != m.q;
        // An iteration is announced as the last only if its own results stand; otherwise the call
        // after the restore does that.
        after(m, end != RunEnd::count_done && !best_before);
        if (end == RunEnd::count_done) continue;
        if (best_before) {
            // The best iteration's results, with the whole record of the run.
            best->kq = m.kq;
            best->nq = m.nq;
            best->convergence = m.convergence;
            // This sets m.q back to the best iteration, so the outcome returned below names that
            // one, while the record still covers the whole run.
            m = std::move(*best);
            steps.report(m);
            after(m, true);
        }
        return {end, m.q};
    }
}

std::string tolerance_text(double tolerance) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", tolerance);
    return buf;
}

} // namespace

RunOutcome run(ModelState& m, const RunOptions& options, const IterationSteps& steps,
               Console& console, std::ostream& notices) {
    const ParameterRequest request{options.parameter_file, options.overrides, options.strict,
                                   options.after_key};
    std::string parameter_bytes, profile_bytes;
    // Faults of both files are counted before --strict gives up, so one run reports them all.
    int problems = read_parameters(m, request, notices, &parameter_bytes);
    problems += read_profile_file(m, options.profile_file, options.strict, notices, &profile_bytes);
    if (options.strict && problems > 0)
        throw InputError("--strict: the inputs have the faults above; nothing was computed");
    if (options.inputs_read) options.inputs_read(m, parameter_bytes, profile_bytes);
    // nq and keeps_best must be set before allocate() runs, which sizes kq by the one and doubles
    // its memory estimate for the other.
    m.nq = options.tolerance ? options.max_iterations : options.iterations;
    m.settings = options.settings;
    m.keeps_best = options.tolerance.has_value();
    start_up(m, options.profile_file);
    m.convergence = ConvergenceRecord{};
    m.convergence.tolerance = options.tolerance.value_or(default_tolerance);
    // Lives as long as the loops below because it remembers earlier steps; the lambda holds only a
    // reference to it.
    AcceleratedUpdate accelerated;
    GuessUpdate update;
    if (options.update == Update::anderson)
        update = [&accelerated](ModelState& s, const Guesses& used, double gap) {
            accelerated(s, used, gap);
        };
    RunOutcome outcome;
    if (options.tolerance) {
        outcome = run_to_tolerance(m, options, steps, console, update);
    } else {
        while (m.q < m.nq) {
            iterate(m, steps, console, update);
            if (options.after_iteration) options.after_iteration(m, m.q == m.nq);
        }
        outcome = {RunEnd::count_done, m.q};
    }
    console.flush();
    return outcome;
}

// Returns an empty text when there is nothing to report: no iteration ran, or the reported one is
// within the tolerance.
std::string verdict(const ModelState& m, const RunOutcome& outcome) {
    const ConvergenceRecord& c = m.convergence;
    const int32_t run = c.iterations_run();
    if (run == 0 || outcome.end == RunEnd::converged || c.converged_at(outcome.reported)) return "";
    const int32_t period = cycle_period(capital_record(m));
    const std::string repeats =
        period > 0 ? "the capital record repeats every " + std::to_string(period) + " iterations"
                   : "";
    // Iterations count from 1 and the vector from 0. After a restore this is the best iteration,
    // not the last one run.
    const std::string largest =
        largest_gap_text(c.gaps[static_cast<std::size_t>(outcome.reported - 1)]);
    const std::string tolerance = tolerance_text(c.tolerance);
    if (outcome.end == RunEnd::count_done)
        return "not converged after " + std::to_string(run) +
               (run == 1 ? " iteration: " : " iterations: ") + largest + " (tolerance " +
               tolerance + ")" + (repeats.empty() ? "" : "; " + repeats);
    std::string why;
    switch (outcome.end) {
    case RunEnd::limit:
        why = "stopped at the limit of " + std::to_string(run) + " iterations";
        if (!repeats.empty()) why += ", where " + repeats;
        break;
    case RunEnd::cycling:
        why = repeats + ", stopped after " + std::to_string(run);
        break;
    // Only stalled is left for this branch, as converged and count_done have already returned.
    default:
        why = "the gap has not fallen for " + std::to_string(stall_iterations) +
              " iterations, stopped after " + std::to_string(run);
        break;
    }
    return "tolerance " + tolerance + " not met: " + why + "; the report is that of iteration " +
           std::to_string(outcome.reported) + ", the smallest gap: " + largest;
}

} // namespace olgui
