/*
 * Drives the root finders of the toolbox with the calibration's evaluations and turns their
 * endings into findings. One key is tried at both ends of its bracket, and Brent's method runs
 * where the errors there do not share a sign; several keys go to the Broyden solver with their
 * brackets as its box. Each trial passes through the Evaluator, which records it in the summary.
 * The texts and the slope are then drawn from those recorded evaluations, so they are formed after
 * the solver returns.
 */
#include "solve/calibration_search.hpp"

#include "toolbox/bracket_root.hpp"
#include "toolbox/broyden_box.hpp"

#include <cmath>
#include <cstdio>

namespace olgui::calibration {

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

std::string error_text(double e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1e", e);
    return buf;
}

std::string tolerance_text(const CalibrationOptions& o) {
    return "the target tolerance " + error_text(o.target_tolerance);
}

const char* finer_grid = "a finer grid (nk, nl) is needed to meet it";

// The slope of error 0 against the key over the narrowest pair of
// evaluations on both sides of the target at least `wide` apart; the
// trend, not a step of the grid's noise.
double trend_slope(const std::vector<Evaluation>& all, double wide) {
    // Stays NaN when no pair qualifies. In a bracket 0:1, where `wide` is 0.01, errors of -0.02 at
    // 0.50 and 0.01 at 0.53 give a slope of 1, while a pair 0.004 apart is passed over.
    double slope = std::nan(""), width = INFINITY;
    for (const Evaluation& a : all)
        for (const Evaluation& b : all) {
            const double w = b.free[0] - a.free[0];
            // As `wide` is positive, the first test also drops a pair in reverse order or of a
            // point with itself. The negated last test drops pairs with a NaN error.
            if (!(w >= wide) || w >= width || !(a.errors[0] * b.errors[0] <= 0)) continue;
            width = w;
            slope = (b.errors[0] - a.errors[0]) / w;
        }
    return slope;
}

// Where the target lies in a jump: the steady states that met their
// tolerance nearest to it on either side.
std::string jump_text(const CalibrationOptions& o, const std::vector<Evaluation>& all) {
    const Evaluation *below = nullptr, *above = nullptr;
    for (const Evaluation& e : all) {
        if (!e.steady) continue;
        const double err = e.errors[0];
        // Among negative errors the largest is nearest to the target, among positive ones the
        // smallest. NaN fails both tests.
        if (err < 0 && (below == nullptr || err > below->errors[0])) below = &e;
        if (err > 0 && (above == nullptr || err < above->errors[0])) above = &e;
    }
    const std::string& key = o.free[0].key;
    const Target& t = o.targets[0];
    std::string text = t.name + " = " + number(t.wanted) + " lies in a jump of " + t.name + ": ";
    if (below != nullptr && above != nullptr)
        text += "the steady states nearest to it give " + number(below->reached[0]) + " at " +
                key_value(key, below->free[0]) + " and " + number(above->reached[0]) + " at " +
                key_value(key, above->free[0]) + " (errors " + error_text(below->errors[0]) +
                " and " + error_text(above->errors[0]) + "), ";
    return text + "and between them, where the trend would move it by less than a quarter of " +
           "the tolerance, no steady state meets its own tolerance and comes closer: the " +
           "grid's noise floor is coarser than " + tolerance_text(o) + "; " + finer_grid;
}

// Where steps shorter than the differences no longer help: what the
// steady states near the closest point did.
std::string stall_text(const CalibrationOptions& o, const CalibrationSummary& s,
                       const std::vector<double>& steps) {
    // The closest point lies within its own neighbourhood, so `near` is at least 1.
    const Evaluation& c = s.closest();
    int near = 0, cycling = 0;
    double low = INFINITY, high = 0;
    for (const Evaluation& e : s.evaluations) {
        bool within = true;
        for (std::size_t j = 0; j < steps.size(); ++j)
            within = within && std::abs(e.free[j] - c.free[j]) <= 2 * steps[j];
        if (!within) continue;
        ++near;
        // An evaluation without a gap counts as near but not as missing its tolerance. `low` and
        // `high` are therefore finite whenever `cycling` is above 0, the one case that prints
        // them.
        if (e.steady || std::isnan(e.gap)) continue;
        ++cycling;
        low = std::min(low, e.gap);
        high = std::max(high, e.gap);
    }
    std::string text = "near the closest point (" + std::to_string(near) +
                       " evaluations within two difference steps) ";
    if (cycling > 0)
        text += std::to_string(cycling) + " steady states miss their tolerance (gaps " +
                error_text(low) + " to " + error_text(high) + ") and ";
    return text + "the targets move in steps of the grid: a step shorter than the difference " +
           "steps brought them no closer; the grid's noise floor is coarser than " +
           tolerance_text(o) + "; " + finer_grid;
}

} // namespace

void search_one_key(Evaluator& evaluate, const CalibrationOptions& o, CalibrationSummary& s) {
    const FreeKey& key = o.free[0];
    const Target& target = o.targets[0];
    // Whether the steady state converged goes along with the error, since the error of one that
    // did not is less exact.
    auto value = [&](const Evaluation& e) { return RootValue{e.errors[0], e.steady}; };
    // The endings go through here, so that the slope is recorded whatever the outcome.
    auto done = [&](CalibrationEnd end, std::string finding) {
        s.end = end;
        s.finding = std::move(finding);
        s.jacobian = {trend_slope(s.evaluations, (key.upper - key.lower) / 100)};
        s.jacobian_from = "bracket";
    };
    // A copy, not a reference: the evaluation of the upper end may move the vector that holds this
    // one.
    const Evaluation lo = evaluate({key.lower});
    if (evaluate.meets(lo)) return done(CalibrationEnd::met, "");
    if (o.max_evaluations < 2)
        return done(CalibrationEnd::limit, "--max-evaluations ran out at 1 evaluation");
    const Evaluation hi = evaluate({key.upper});
    if (evaluate.meets(hi)) return done(CalibrationEnd::met, "");
    // This has to precede the test of signs: a product with NaN is not above 0 and would send the
    // NaN on to Brent's method.
    if (std::isnan(lo.errors[0]) || std::isnan(hi.errors[0]))
        return done(CalibrationEnd::failed, "the steady state at an end of the bracket of " +
                                                key.key + " gave no " + target.name);
    // Errors of one sign at both ends leave no crossing to bracket. With 0.03 at the lower end and
    // 0.01 at the upper, the upper bound is the closer and the advice is to widen upwards.
    if (lo.errors[0] * hi.errors[0] > 0) {
        const bool upper = std::abs(hi.errors[0]) < std::abs(lo.errors[0]);
        const Evaluation& end = upper ? hi : lo;
        return done(CalibrationEnd::bound,
                    target.name + " = " + number(target.wanted) + " lies beyond the bracket of " +
                        key.key + ": at its " + (upper ? "upper" : "lower") + " bound " +
                        key_value(key.key, end.free[0]) + " it is " + number(end.reached[0]) +
                        ", the closest; the " + (upper ? "upper" : "lower") +
                        " bound binds: widen the bracket " + (upper ? "upwards" : "downwards"));
    }
    // The search ends where the trend of the ends moves the error by less
    // than a quarter of the tolerance across the bracket.
    const double trend = std::abs((hi.errors[0] - lo.errors[0]) / (key.upper - key.lower));
    BracketOptions options;
    options.f_tolerance = o.target_tolerance;
    // Errors of -0.2 and 0.2 over a bracket 0.1 wide make a trend of 4. A tolerance of 1e-5 then
    // gives a width of 6.25e-7, across which the trend moves the error by 2.5e-6.
    options.x_tolerance = o.target_tolerance / (4 * trend);
    // The two ends have been paid for already, and a limit of 2 leaves nothing for the search.
    options.max_evaluations = o.max_evaluations - 2;
    const BracketResult r = brent_root([&](double x) { return value(evaluate({x})); }, key.lower,
                                       value(lo), key.upper, value(hi), options);
    switch (r.status) {
    case BracketStatus::converged:
        return done(CalibrationEnd::met, "");
    // The bracket has shrunk to the width set above without an evaluation that meets the target,
    // so the result jumps across it.
    case BracketStatus::closed:
        return done(CalibrationEnd::noise_floor, jump_text(o, s.evaluations));
    case BracketStatus::limit:
        return done(CalibrationEnd::limit, "--max-evaluations ran out after " +
                                               std::to_string(s.evaluations.size()) +
                                               " evaluations");
    case BracketStatus::not_finite:
    case BracketStatus::no_sign_change:
        break;
    }
    done(CalibrationEnd::failed,
         "the steady state at " + key_value(key.key, r.x) + " gave no " + target.name);
}

void search_keys(Evaluator& evaluate, const CalibrationOptions& o, CalibrationSummary& s,
                 const std::vector<double>& start) {
    const std::size_t n = o.free.size();
    BroydenOptions options;
    for (const FreeKey& f : o.free) {
        options.lower.push_back(f.lower);
        options.upper.push_back(f.upper);
        // A hundredth of each bracket: 0.9:1.0 is differenced with a step of 0.001. stall_text
        // measures its neighbourhood in the same steps.
        options.steps.push_back((f.upper - f.lower) / 100);
    }
    options.tolerance = o.target_tolerance;
    options.max_evaluations = o.max_evaluations;
    const BroydenResult r = broyden_root(
        [&](const std::vector<double>& x) {
            // The reference is safe to hold here because the errors are copied out before the next
            // evaluation.
            const Evaluation& e = evaluate(x);
            return SystemValue{e.errors, e.steady};
        },
        start, options);
    s.jacobian = r.jacobian;
    // Kept apart from `jacobian`, which Broyden updates may have changed; the condition number is
    // judged on this one.
    s.differenced = r.differenced;
    s.jacobian_from = std::to_string(r.differences) + " difference Jacobians, " +
                      std::to_string(r.updates) + " Broyden updates";
    switch (r.status) {
    case BroydenStatus::converged:
        s.end = CalibrationEnd::met;
        return;
    case BroydenStatus::limit:
        s.end = CalibrationEnd::limit;
        s.finding = "--max-evaluations ran out after " + std::to_string(s.evaluations.size()) +
                    " evaluations";
        return;
    case BroydenStatus::bound: {
        std::string which;
        for (std::size_t j = 0; j < n; ++j) {
            // The sign of `pinned` tells the side: above 0 the upper bound, below 0 the lower, and
            // 0 a key that is held by neither.
            if (r.pinned[j] == 0) continue;
            const bool upper = r.pinned[j] > 0;
            which += std::string(which.empty() ? "" : "; ") + "the " + (upper ? "upper" : "lower") +
                     " bound of " + o.free[j].key + " (" +
                     number(upper ? o.free[j].upper : o.free[j].lower) + ") binds";
        }
        s.end = CalibrationEnd::bound;
        s.finding = "the targets cannot be met inside the brackets: " + which +
                    "; widen that bracket, or change the targets";
        return;
    }
    case BroydenStatus::stalled:
        s.end = CalibrationEnd::noise_floor;
        // The closest point is taken from all recorded evaluations, not from the solver's last
        // one.
        s.finding = stall_text(o, s, options.steps);
        return;
    case BroydenStatus::singular:
        s.end = CalibrationEnd::singular;
        s.finding = "the free keys cannot move the targets independently: the Jacobian is "
                    "singular";
        return;
    case BroydenStatus::not_finite:
        break;
    }
    s.end = CalibrationEnd::failed;
    s.finding = "a steady state of the search gave no number for a target";
}

} // namespace olgui::calibration
