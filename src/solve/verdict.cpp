/*
 * Turns the records of ended runs into the lines that say why they are no equilibrium. verdict
 * words a steady state's run and path_verdict a path's iterations, while transition_findings puts
 * together the findings on both ends, the path, its arrival and then the compensated path.
 * Throughout, an empty string means that there is nothing to say, and the caller leaves it out.
 */
#include "solve/verdict.hpp"

#include "solve/path_iterations.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace olgui {

namespace {

// Six significant digits without trailing zeros, so 0.000001 reads 1e-06.
std::string tolerance_text(double tolerance) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", tolerance);
    return buf;
}

// That the path of `r` (`what`) has not arrived at `where` by its last
// period, or "".
std::string arrival_finding(const TransitionResult& r, const std::string& what,
                            const std::string& where) {
    const Arrival& a = r.arrival;
    // The distance must be strictly below the tolerance; one equal to it, or undefined, is
    // reported.
    if (a.distance < r.record.tolerance) return "";
    std::ostringstream line;
    line << what << " has not arrived at " << where << " by period " << r.periods << ": "
         << a.decided_by << " is " << gap_text(a.distance) << " from it (tolerance "
         << tolerance_text(r.record.tolerance) << ")";
    // A path that missed its own tolerance may be that far off for that
    // reason alone.
    if (r.record.converged()) line << "; give a longer --periods";
    return line.str();
}

} // namespace

std::string verdict(const SteadyState& s, const RunOutcome& outcome) {
    const ConvergenceRecord& c = s.record;
    const int32_t run = c.iterations_run();
    // Nothing is said of a run without iterations either, which also keeps the lookup of the
    // reported gap below from an empty record.
    if (run == 0 || outcome.end == RunEnd::converged || c.converged_at(outcome.reported)) return "";
    // A period of 0 stands for no repetition found and leaves `repeats` empty, which the messages
    // below test before adding it.
    const int32_t period = cycle_period(c.kq);
    const std::string repeats =
        period > 0 ? "the capital record repeats every " + std::to_string(period) + " iterations"
                   : "";
    // Iterations count from 1 and the gaps from 0: iteration 12 has its gap at index 11.
    const std::string largest =
        largest_gap_text(c.gaps[static_cast<std::size_t>(outcome.reported - 1)]);
    const std::string tolerance = tolerance_text(c.tolerance);
    // A run that did its count of iterations gets a plainer line, since no rule stopped it early.
    // With one iteration the noun is singular.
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
    case RunEnd::floor:
        why =
            "at the floor the grid's discrete choices leave (a finer grid lowers it): " + c.floor +
            ", stopped after " + std::to_string(run);
        break;
    // converged and count_done have returned above, so an end that is none of the named cases is
    // worded as a stall.
    default:
        why = "the gap has not fallen for " + std::to_string(stall_iterations) +
              " iterations, stopped after " + std::to_string(run);
        break;
    }
    // The reported iteration may come before the last: a run stopped after 40 can report iteration
    // 33, and the gap given is that of 33.
    return "tolerance " + tolerance + " not met: " + why + "; the report is that of iteration " +
           std::to_string(outcome.reported) + ", the smallest gap: " + largest;
}

namespace {

// The line about an end of the path whose steady state missed its
// tolerance; empty when it met it.
std::string end_finding(const SteadyState& s, const RunOutcome& outcome, const std::string& name,
                        bool first) {
    // Goes by how the run ended alone, so a run that merely did its count of iterations is named
    // here too, whatever its gap.
    if (outcome.end == RunEnd::converged) return "";
    const ConvergenceRecord& c = s.record;
    const int32_t q = outcome.reported;
    // A reported iteration outside the record gives an undefined gap in the text instead of a read
    // beyond the gaps.
    const double gap =
        q >= 1 && q <= c.iterations_run() ? c.gaps[std::size_t(q - 1)].largest() : std::nan("");
    return "the steady state of " + name + " missed its tolerance " + tolerance_text(c.tolerance) +
           " (gap " + gap_text(gap) + " at iteration " + std::to_string(q) + "): the path " +
           (first ? "starts from" : "ends in") + " no equilibrium";
}

} // namespace

std::vector<std::string> transition_findings(const TransitionRun& run, const std::string& base,
                                             const std::string& reform, const std::string& holder) {
    std::vector<std::string> lines;
    // The order of this list is the order of the lines: the start, the end, then the path between
    // them.
    for (const std::string& line : {end_finding(run.base, run.base_outcome, base, true),
                                    end_finding(run.reform, run.reform_outcome, reform, false),
                                    path_verdict(run.result.record, holder)})
        if (!line.empty()) lines.push_back(line);
    const TransitionResult& r = run.result;
    // Asked whether or not the path met its tolerance: a converged path can still be too short to
    // reach the steady state it is meant to end in.
    if (std::string line = arrival_finding(r, "the path", "the reform's steady state");
        !line.empty())
        lines.push_back(line);
    // Without a compensated path, or while its iterations have not ended, the findings stop at the
    // main path's.
    if (!run.compensated || !run.compensated->record.end) return lines;
    const TransitionResult& c = *run.compensated;
    if (const std::string line = path_verdict(c.record, holder); !line.empty())
        lines.push_back("compensated path: " + line);
    // The compensated path ends in a steady state of its own, so that one's convergence is checked
    // here and not by end_finding.
    if (c.compensation && !c.compensation->long_run.converged)
        lines.push_back("the compensated path's long run, the reform's economy carrying the "
                        "authority's debt, missed the tolerance: gap " +
                        gap_text(c.compensation->long_run.gap));
    if (std::string line = arrival_finding(c, "the compensated path", "its long run");
        !line.empty())
        lines.push_back(line);
    return lines;
}

std::string path_verdict(const TransitionRecord& r, const std::string& holder) {
    // `end` is empty while the iterations go on. This return must come before the switch, which
    // reads its value.
    if (!r.end || r.converged()) return "";
    const std::string run_text = std::to_string(r.iterations_run()) + " path iterations";
    std::string why;
    switch (*r.end) {
    case RunEnd::limit:
        why = "stopped at the limit of " + run_text;
        break;
    case RunEnd::cycling:
        why = "the gaps repeat, stopped after " + run_text;
        break;
    case RunEnd::floor:
        why =
            "at the floor the grid's discrete choices leave (a finer grid lowers it): " + r.floor +
            ", stopped after " + run_text;
        break;
    default:
        // Once the guesses are close, the discrete asset choices of a few
        // households flip between neighbouring grid points as they move.
        why = "the gap has not fallen for " + std::to_string(path_stall_iterations) +
              " path iterations, stopped after " + run_text +
              ": the floor the grid's discrete choices leave (a finer grid lowers it)";
        break;
    }
    std::ostringstream line;
    // The stream's default format gives the tolerance the same six significant digits as
    // tolerance_text. The reported iteration counts from 1, hence the index one lower for its gap
    // and for what decided it.
    line << "tolerance " << r.tolerance << " not met by the path: " << why << "; " << holder
         << " hold path iteration " << r.reported
         << ", the smallest gap: " << gap_text(r.gaps[std::size_t(r.reported - 1)]) << ", "
         << r.decided_by[std::size_t(r.reported - 1)];
    return line.str();
}

} // namespace olgui
