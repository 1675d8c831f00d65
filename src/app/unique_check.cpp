/*
 * Solves the model of a finished run again from scaled start capitals and with both updates, to
 * see whether the solves end at one fixed point or several. check_unique reduces the run and each
 * further solve to a Trial, distinct_points groups the converged ones by distance, and
 * unique_verdict puts the outcome into words. Trials that did not converge form no point, but they
 * stay in the list so that the report and the verdict can count them.
 */
#include "app/unique_check.hpp"

#include "app/quiet_solve.hpp"
#include "app/run_command.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>

namespace olgui {

namespace {

// The opening message of check_unique counts these arrays but spells out the scales and "either
// update" in words, so a change here needs one there.
constexpr double scales[] = {0.5, 1, 2};
constexpr Update updates[] = {Update::damped, Update::anderson};

// The largest relative difference over the five values, each measured against the larger of its
// pair: 2.0 and 2.1 are 0.1/2.1, about 0.048, apart. A pair of zeros is skipped, which avoids 0/0;
// zero against a nonzero value gives 1.
double values_apart(const Point& a, const Point& b) {
    double apart = 0;
    for (const auto& [x, y] :
         {std::pair{a.knew, b.knew}, std::pair{a.nnew, b.nnew}, std::pair{a.lnew, b.lnew},
          std::pair{a.taunew, b.taunew}, std::pair{a.wmin, b.wmin}}) {
        const double size = std::max(std::abs(x), std::abs(y));
        if (size > 0) apart = std::max(apart, std::abs(x - y) / size);
    }
    return apart;
}

std::string number(const char* format, double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}

std::string how(const Trial& t, double start_capital) {
    return std::string(update_name(t.update)) +
           " from kbar = " + number("%g", t.scale * start_capital) +
           (t.this_run ? " (this run)" : "");
}

// Two points closer than this are one: far more than the rounding of two
// solves that meet the tolerance at the same point, far less than the
// distance of distinct points of a grid.
double separation_for(double tolerance) {
    // At a tolerance of 1e-6 points up to 1e-3 apart are one; at 1e-10 the product would be 1e-7,
    // so the floor of 1e-6 holds.
    return std::max(1e-6, 1e3 * tolerance);
}

} // namespace

Trial trial_of(const SteadyState& s, const RunOutcome& outcome, double scale) {
    Trial t;
    t.update = s.inputs.method.update;
    t.scale = scale;
    t.converged = outcome.end == RunEnd::converged;
    const auto& gaps = s.record.gaps;
    const int32_t q = s.result.q;
    // q counts from 1; a solve without a finished iteration has no gap to look up and gets NaN.
    t.gap = q < 1 || gaps.empty() ? std::nan("") : gaps[std::size_t(q - 1)].largest();
    const Aggregates& a = s.result.agg;
    t.point = {a.knew, a.nnew, a.lnew, a.taunew, a.wmin};
    return t;
}

std::vector<std::vector<Trial>> distinct_points(const std::vector<Trial>& trials,
                                                double separation) {
    std::vector<std::vector<Trial>> points;
    for (const Trial& t : trials) {
        if (!t.converged) continue;
        // A trial is compared with the first member of a group only, so groups do not grow by
        // chaining. With separation 0.001 and points that differ only in knew, 1.0000, 1.0008 and
        // 1.0016 give two groups: the third is close to the second but too far from the first. The
        // result therefore depends on the order of the trials.
        auto same = std::find_if(points.begin(), points.end(), [&](const std::vector<Trial>& p) {
            return values_apart(p.front().point, t.point) <= separation;
        });
        if (same == points.end())
            points.push_back({t});
        else
            same->push_back(t);
    }
    return points;
}

bool check_unique(const CommandLine& cl, const SteadyState& done, const RunOutcome& outcome,
                  std::ostream& err) {
    const Guesses start = done.inputs.method.start;
    const double tolerance = done.record.tolerance;
    err << "olgui: check-unique: " << std::size(scales) * std::size(updates) << " solves to "
        << number("%g", tolerance) << ", from the start capital " << number("%g", start.kbar)
        << " scaled by 0.5, 1 and 2 with either update" << std::endl;
    // The finished run goes in first, at scale 1, so if it converged it is the reference of the
    // first group.
    std::vector<Trial> trials = {trial_of(done, outcome, 1)};
    trials.front().this_run = true;
    for (const Update update : updates)
        for (const double scale : scales) {
            // The finished run already stands for this combination.
            if (update == done.inputs.method.update && scale == 1) continue;
            RunOptions options = run_options(cl);
            options.solve.update = update;
            options.solve.start = start;
            // Only the capital is scaled; the other guesses stay those of the run, so the solves
            // differ in nothing but start capital and update.
            options.solve.start->kbar = scale * start.kbar;
            // The document of --start gave `start`; read again, its guesses
            // would replace the scaled ones.
            options.start_file.clear();
            // A fresh state for each solve, so that none starts from the results of another; only
            // its Trial is kept.
            SteadyState s;
            s.inputs.command_line = cl.args;
            std::ostringstream notices; // the run itself has said them
            const RunOutcome end = solve_quietly(s, options, notices);
            trials.push_back(trial_of(s, end, scale));
        }

    const auto points = distinct_points(trials, separation_for(tolerance));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Trial& p = points[i].front();
        err << "olgui:   fixed point " << i + 1 << ": knew = " << number("%.9g", p.point.knew)
            << ", nnew = " << number("%.9g", p.point.nnew)
            << ", tau = " << number("%.9g", p.point.taunew) << "; found by";
        for (std::size_t j = 0; j < points[i].size(); ++j)
            err << (j ? ", " : " ") << how(points[i][j], start.kbar);
        err << '\n';
    }
    for (const Trial& t : trials)
        if (!t.converged)
            err << "olgui:   not met: " << how(t, start.kbar) << ", smallest gap "
                << number("%.1e", t.gap) << ", knew = " << number("%.9g", t.point.knew) << '\n';
    err << "olgui: check-unique: " << unique_verdict(points, trials) << '\n';
    return points.size() > 1;
}

std::string unique_verdict(const std::vector<std::vector<Trial>>& points,
                           const std::vector<Trial>& trials) {
    const auto met =
        std::count_if(trials.begin(), trials.end(), [](const Trial& t) { return t.converged; });
    const std::string of = std::to_string(met) + " of " + std::to_string(trials.size());
    // Several points settle the question whatever the failed solves did, so this case comes first.
    // The last case covers a single point with failures: 5 met out of 6 reads "one fixed point
    // among the 5 of 6 solves", with the caution that the rest may have been near another.
    if (points.size() > 1)
        return std::to_string(points.size()) +
               " distinct fixed points on these grids: which one a run finds depends on how it "
               "is solved, and so do the results and any welfare comparison";
    if (points.empty()) return "no solve met the tolerance";
    if (std::size_t(met) == trials.size())
        return "one fixed point, found by all " + std::to_string(met) + " solves";
    return "one fixed point among the " + of +
           " solves that met the tolerance; those that did not may have been near another";
}

} // namespace olgui
