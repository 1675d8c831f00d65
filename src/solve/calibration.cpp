/*
 * Checks a calibration's options, runs the search over steady states and words how it ended.
 * calibrate() wraps one steady state solve as a Measure and hands it to search_targets(), which
 * picks the one-key or the several-key search. Both call the Evaluator, which chooses the start of
 * each solve, appends the result to the shared summary and updates the closest point before it
 * tells the observer. The condition of the Jacobian is judged after the search, as it needs what
 * the search left in the summary. judge_final_run() comes last, once the closest point has been
 * solved again, and may overturn the search's ending.
 */
#include "solve/calibration.hpp"

#include "inputs/parameter_checks.hpp"
#include "inputs/parameter_keys.hpp"
#include "inputs/parameter_set.hpp"
#include "inputs/scenario.hpp"
#include "model/memory.hpp"
#include "model/startup.hpp"
#include "report/json_results.hpp"
#include "solve/calibration_search.hpp"
#include "solve/steady_state.hpp"
#include "toolbox/conditioning.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace olgui {

namespace {

double distance(const CalibrationOptions& o, const std::vector<double>& a,
                const std::vector<double>& b) {
    double d = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        // Each difference is a share of its bracket, so keys of different size count alike: 0.01
        // in a bracket 0.9:1.0 weighs as much as 1 in 20:30, both 0.1.
        const double t = (a[j] - b[j]) / (o.free[j].upper - o.free[j].lower);
        d += t * t;
    }
    return std::sqrt(d);
}

// The first evaluation that met the targets, else the first of the
// smallest distance from meeting them.
std::size_t closest(const std::vector<Evaluation>& evaluations, double tolerance) {
    // Pairs compare by their first member, then by distance. With a tolerance of 1e-5, two errors
    // of 0.9e-5 (distance 1.8e-5) that meet the targets beat errors of 1.1e-5 and 0 (distance
    // 1.1e-5) that do not. A NaN distance becomes infinite, because comparisons with NaN would
    // break the order.
    auto rank = [tolerance](const Evaluation& e) {
        const double d = e.distance();
        const bool met = meets_targets(e, tolerance);
        return std::pair{met ? 0 : 1, std::isnan(d) ? INFINITY : d};
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < evaluations.size(); ++i)
        if (rank(evaluations[i]) < rank(evaluations[best])) best = i;
    return best;
}

// The finding about free keys that move the targets alike, and the keys.
void judge_condition(const CalibrationOptions& o, CalibrationSummary& s,
                     CalibrationObserver* observer) {
    const std::size_t n = o.free.size();
    const std::vector<double>& d = s.differenced;
    // The search of one key leaves `differenced` empty, and so its condition stays NaN.
    if (n < 2 || d.size() != n * n) return;
    if (!std::all_of(d.begin(), d.end(), [](double v) { return std::isfinite(v); })) return;
    const Conditioning c = column_conditioning(n, d);
    s.condition = c.condition;
    // Written as a negation so that a NaN condition number also ends here, with no key named.
    if (!(c.condition > alike_condition)) return;
    std::vector<std::size_t> order(n);
    for (std::size_t j = 0; j < n; ++j) order[j] = j;
    // The keys with the largest part in the weakest direction, the one that moves the targets
    // least, come first.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(c.weakest[a]) > std::abs(c.weakest[b]);
    });
    std::string names;
    for (const std::size_t j : order) {
        // The parts fall along `order`, so the first small one ends the list.
        if (std::abs(c.weakest[j]) < 0.2) break;
        s.alike.push_back(o.free[j].key);
        // The key is already in `alike` here, so a size of 2 marks the second name. Two free keys
        // read "a and b"; two alike out of three read "a, b".
        names += (names.empty()                   ? ""
                  : s.alike.size() == 2 && n == 2 ? " and "
                                                  : ", ") +
                 o.free[j].key;
    }
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  " move the targets in nearly the same direction (condition number %.3g of the "
                  "Jacobian with its columns scaled to length 1)",
                  c.condition);
    const std::string line = names + buf +
                             ": the targets can hardly tell them apart; fix one of them, or "
                             "choose a target that one moves and the other does not";
    if (observer != nullptr) observer->finding(line);
}

} // namespace

double Evaluation::largest_error() const {
    double r = 0;
    for (const double e : errors) {
        // std::max would drop a NaN error and let an undefined target pass for a small one.
        if (std::isnan(e)) return e;
        r = std::max(r, std::abs(e));
    }
    return r;
}

bool meets_targets(const Evaluation& e, double target_tolerance) {
    // A NaN error makes the comparison false, so an evaluation with an undefined target does not
    // meet the targets.
    return e.steady && e.largest_error() <= target_tolerance;
}

double Evaluation::distance() const {
    double sum = 0;
    for (const double e : errors) sum += std::abs(e);
    // NaN is tested first because std::max(sum, NaN) gives the sum. Errors of 2e-5 and -1e-5 sum
    // to 3e-5; a gap of 1e-4 would then be the distance.
    return std::isnan(sum) || std::isnan(gap) ? std::nan("") : std::max(sum, std::abs(gap));
}

const char* end_name(CalibrationEnd end) {
    switch (end) {
    case CalibrationEnd::met:
        return "met";
    case CalibrationEnd::bound:
        return "bound";
    case CalibrationEnd::noise_floor:
        return "noise_floor";
    case CalibrationEnd::limit:
        return "evaluations";
    case CalibrationEnd::singular:
        return "singular";
    case CalibrationEnd::not_reproduced:
        return "not_reproduced";
    case CalibrationEnd::failed:
        // Without a default label a compiler can warn of an ending left out of the switch; the
        // return below it also serves a value outside the enumeration.
        break;
    }
    return "failed";
}

double target_error(double reached, double wanted) {
    // 2.1 against a wanted 2 gives 0.05. For a negative wanted value the sign turns: -1.9 against
    // -2 gives -0.05, though it lies above. A wanted 0 takes the plain difference, as it cannot be
    // divided by.
    return wanted != 0 ? reached / wanted - 1 : reached - wanted;
}

// The first fault found throws. A key must be known before its kind, scenario and bracket are
// checked, since those checks look it up by its index.
void check_calibration(const CalibrationOptions& o, int32_t scen) {
    if (o.free.empty()) throw InputError("calibrate: give at least one --free KEY=LO:HI");
    for (std::size_t j = 0; j < o.free.size(); ++j) {
        const FreeKey& f = o.free[j];
        const std::optional<std::size_t> index = key_index(f.key);
        if (!index) {
            const std::string_view near = nearest_key(f.key);
            throw InputError("--free " + f.key + ": no key of Parameter.txt" +
                             (near.empty() ? "" : " (did you mean " + std::string(near) + "?)"));
        }
        if (parameter_keys[*index].kind == KeyKind::integer)
            throw InputError("--free " + f.key + ": " + f.key +
                             " is a whole number (a grid size or the scenario) and cannot be "
                             "calibrated");
        if (parameter_keys[*index].above_scenario_1 && !reads_scenario_keys(scen))
            throw InputError("--free " + f.key + ": scenario " + std::to_string(scen) +
                             " does not read " + f.key);
        // An infinite bound would pass the test of order alone, but the searches divide by the
        // bracket's width and step by a hundredth of it.
        if (!(std::isfinite(f.lower) && std::isfinite(f.upper) && f.lower < f.upper))
            throw InputError("--free " + f.key +
                             ": the bracket LO:HI must hold two numbers "
                             "with LO below HI");
        // Every value of the bracket must be one a run takes: the search
        // may try any of them, and a refusal after some solves wastes them.
        if (const std::string why = interval_error(f.key, f.lower, f.upper); !why.empty())
            throw InputError("--free " + f.key + "=" + shortest_text(f.lower) + ":" +
                             shortest_text(f.upper) + ": " + why);
        for (std::size_t k = 0; k < j; ++k)
            if (o.free[k].key == f.key) throw InputError("--free " + f.key + ": given twice");
    }
    const std::vector<std::string> names = results_keys();
    for (std::size_t i = 0; i < o.targets.size(); ++i) {
        const Target& t = o.targets[i];
        if (std::find(names.begin(), names.end(), t.name) == names.end()) {
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
            throw InputError("--target " + t.name + ": no key of the results (" + list + ")");
        }
        if (!std::isfinite(t.wanted))
            throw InputError("--target " + t.name + ": the value must be a number");
        for (std::size_t k = 0; k < i; ++k)
            if (o.targets[k].name == t.name)
                throw InputError("--target " + t.name + ": given twice");
    }
    // As many targets as keys make the Jacobian square, which Newton steps need to solve for the
    // change in the keys.
    if (o.targets.size() != o.free.size())
        throw InputError("calibrate: " + std::to_string(o.free.size()) + " free key" +
                         (o.free.size() > 1 ? "s" : "") + " need as many targets, not " +
                         std::to_string(o.targets.size()));
    // The negation also refuses NaN.
    if (!(o.target_tolerance > 0)) throw InputError("--target-tol: a positive number");
    if (o.max_evaluations < 1) throw InputError("--max-evaluations: at least 1");
}

void check_calibration(const CalibrationOptions& o, const EconomyInputs& economy) {
    check_calibration(o, economy.par.scen);
    // The estimate uses the same options as the evaluations will, so what is checked is what the
    // search solves.
    const SolveOptions s = steady_options(o);
    check_memory(
        steady_state_bytes(economy.par.nk, economy.par.nl, s.max_iterations, true, s.assets));
}

namespace calibration {

std::string key_value(const std::string& key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s = %.10g", key.c_str(), value);
    return buf;
}

// The reference returned points into the vector of evaluations and lasts until the next call,
// whose push_back may move them. A caller that needs a result longer must copy it.
const Evaluation& Evaluator::operator()(const std::vector<double>& x) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Evaluation>& done = summary_.evaluations;
    // Of the evaluations whose steady state ran to its end (one that
    // stopped leaves no guesses), the nearest.
    const Evaluation* nearest = nullptr;
    // With no earlier evaluation, or none with a gap, `nearest` stays null and the solve begins at
    // the built-in start.
    if (o_.warm)
        for (const Evaluation& d : done)
            if (!std::isnan(d.gap) &&
                (nearest == nullptr || distance(o_, x, d.free) < distance(o_, x, nearest->free)))
                nearest = &d;
    Evaluation e = measure_(x, nearest);
    e.free = x;
    // This must come before push_back, which may move the vector that `nearest` points into. The
    // first evaluation has number 1, which leaves 0 for none.
    e.started_from = nearest != nullptr ? std::size_t(nearest - done.data()) + 1 : 0;
    e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done.push_back(std::move(e));
    // The observer is told after this, so the closest point it reads already takes account of the
    // new evaluation.
    summary_.best = closest(done, o_.target_tolerance);
    if (observer_ != nullptr) observer_->evaluation_done(summary_, done.back());
    return done.back();
}

} // namespace calibration

Evaluation evaluate_targets(const SteadyState& s, const RunOutcome& outcome,
                            const std::vector<Target>& targets) {
    Evaluation e;
    // Targets are read from the results document itself, so that each means what its key reports.
    // The names must have passed check_calibration: looking up a missing key in a const JSON
    // object is undefined.
    const nlohmann::ordered_json results = results_json(s.view(), 0)["results"];
    for (const Target& t : targets) {
        const auto& v = results[t.name];
        // A value the document does not hold as a number becomes NaN, and its error with it.
        e.reached.push_back(v.is_number() ? v.get<double>() : std::nan(""));
        e.errors.push_back(target_error(e.reached.back(), t.wanted));
    }
    // `q` counts iterations from 1 and the gaps are stored from 0.
    e.gap = s.record.gaps.at(std::size_t(s.result.q - 1)).largest();
    e.steady = outcome.end == RunEnd::converged;
    e.iterations = s.record.iterations_run();
    e.next = s.result.next;
    return e;
}

CalibrationSummary search_targets(const CalibrationOptions& o, const std::vector<double>& start,
                                  const Measure& measure, CalibrationObserver* observer) {
    CalibrationSummary summary;
    // The evaluator works on this summary by reference, so the searches below find each new
    // evaluation in it at once.
    calibration::Evaluator evaluate(o, measure, summary, observer);
    if (o.free.size() == 1)
        calibration::search_one_key(evaluate, o, summary);
    else
        calibration::search_keys(evaluate, o, summary, start);
    judge_condition(o, summary, observer);
    return summary;
}

CalibrationSummary calibrate(const EconomyInputs& economy, const CalibrationOptions& o,
                             CalibrationObserver* observer) {
    check_calibration(o, economy);
    // Several keys start from the file's values where they lie in their
    // brackets.
    std::vector<double> start;
    for (const FreeKey& f : o.free) {
        const double v = economy.parameters_read[f.key].value;
        // A file value of 0.99 with the bracket 0.9:0.98 starts from the middle, 0.94; so does
        // NaN, which fails both comparisons. The search of one key does not use the start.
        start.push_back(v >= f.lower && v <= f.upper ? v : 0.5 * (f.lower + f.upper));
    }
    std::vector<std::string> keys;
    for (const FreeKey& f : o.free) keys.push_back(f.key);
    // The lambda refers to locals of this call and must not outlive it.
    const Measure steady_state = [&](const std::vector<double>& x, const Evaluation* nearest) {
        SolveOptions r = steady_options(o);
        if (nearest != nullptr) r.start = nearest->next;
        std::ostringstream notices; // said once, before the search
        const EconomyInputs at_x = with_values(economy, keys, x, notices);
        // Declared outside the try block so that the handler can still read how many iterations
        // ran. Exceptions other than RunStopped pass through and end the calibration.
        SteadyState s;
        Console quiet(nullptr);
        try {
            const RunOutcome outcome = solve_steady_state(s, at_x, r, quiet);
            return evaluate_targets(s, outcome, o.targets);
        } catch (const RunStopped&) {
            // The equilibrium became undefined: no number, and no start for others.
            Evaluation e;
            e.reached.assign(o.targets.size(), std::nan(""));
            e.errors = e.reached;
            // The NaN gap is what keeps the Evaluator from starting another solve from this one's
            // empty guesses.
            e.gap = std::nan("");
            e.iterations = s.record.iterations_run();
            return e;
        }
    };
    return search_targets(o, start, steady_state, observer);
}

void judge_final_run(CalibrationSummary& s, const Evaluation& final_run,
                     const CalibrationOptions& o) {
    // The final run decides even where the search ended on a bound or a limit: if it meets the
    // targets, the earlier finding is dropped.
    if (meets_targets(final_run, o.target_tolerance)) {
        s.end = CalibrationEnd::met;
        s.finding.clear();
        return;
    }
    // The fit table's figures, which the message must not contradict.
    const std::string figures = "distance " + gap_text(final_run.distance()) + " (largest error " +
                                gap_text(final_run.largest_error()) + ")";
    const std::string missed = "missed its own tolerance " + gap_text(steady_tolerance(o)) +
                               " (gap " + gap_text(final_run.gap) + ")";
    // The final run missed although the search met the targets. It either converged to another
    // fixed point or did not converge, and the message tells these apart.
    if (s.end == CalibrationEnd::met) {
        s.end = CalibrationEnd::not_reproduced;
        s.finding = "the steady state at the values found, solved again from the built-in start "
                    "values, " +
                    (final_run.steady ? "is another fixed point that misses the targets"
                                      : missed + " where the search's met it, and misses them") +
                    " at " + figures + ": the grid is too coarse for the targets; refine it";
        return;
    }
    // Appended, so that the search's own reason is read first.
    s.finding += "; solved again from the built-in start values, as the fit table shows, the "
                 "closest point is at " +
                 figures;
    if (!final_run.steady)
        s.finding += ", but that steady state " + missed +
                     ": the table shows its iteration of smallest gap, not a fixed point";
}

} // namespace olgui
