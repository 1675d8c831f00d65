/*
 * Searches for parameter values at which the steady state meets the chosen targets, then writes
 * those inputs and their results as one set of files. The command line becomes a
 * CalibrationOptions, the search runs on the economy read from the input folder, and its closest
 * point is solved once more from the built-in start values. That last run is judged before the
 * outcome is settled. File texts are gathered in memory and reach OUT in a single write, under a
 * claim taken before the search. Exceptions end as one message on the error stream and an exit
 * status.
 */
#include "app/calibrate_command.hpp"

#include "app/calibration_document.hpp"
#include "app/command_folder.hpp"
#include "app/output_folder.hpp"
#include "inputs/exit_status.hpp"
#include "inputs/fingerprint.hpp"
#include "inputs/run_choice.hpp"
#include "model/convergence.hpp"
#include "model/startup.hpp"
#include "report/json_results.hpp"
#include "report/report.hpp"
#include "solve/steady_state.hpp"
#include "sweep/scenario_dir.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/replace_file.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>

namespace olgui {

namespace {

namespace fs = std::filesystem;

// The first two names serve twice: for the inputs read in the command's folder and for their
// calibrated counterparts in OUT.
constexpr const char* parameter_file = "Parameter.txt";
constexpr const char* profile_file = "germanprod.txt";
constexpr const char* report_file = "fa1a.txt";
constexpr const char* results_file = "results.json";
constexpr const char* document_file = "calibration.json";

// Joins the free values and the reached targets in one line, such as "a = 0.5 | b 3 (+2.0e-03)".
// The evaluation's vectors are read by the positions of o.free and o.targets, so they must keep
// the same order and length.
std::string values_text(const CalibrationOptions& o, const Evaluation& e) {
    std::string text;
    // Holds one entry at a time; snprintf cuts an entry longer than 95 characters instead of
    // overrunning.
    char buf[96];
    for (std::size_t j = 0; j < o.free.size(); ++j) {
        std::snprintf(buf, sizeof buf, "%s%s = %.10g", j ? ", " : "", o.free[j].key.c_str(),
                      e.free[j]);
        text += buf;
    }
    for (std::size_t i = 0; i < o.targets.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%s %.8g (%+.1e)", i ? ", " : " | ",
                      o.targets[i].name.c_str(), e.reached[i], e.errors[i]);
        text += buf;
    }
    return text;
}

// The progress of the search on standard error, and its findings, which
// --quiet keeps.
class SearchProgress final : public CalibrationObserver {
  public:
    // Options and stream are kept by reference, so both must outlive the observer.
    SearchProgress(const CalibrationOptions& o, std::ostream& err, bool quiet)
        : o_(o), err_(err), quiet_(quiet) {}

    void evaluation_done(const CalibrationSummary& s, const Evaluation& e) override {
        if (quiet_) return;
        char buf[160];
        // A started_from of 0 means no earlier evaluation was the start, and the " from N" part is
        // left out. The temporary strings behind c_str() last until the call returns.
        std::snprintf(buf, sizeof buf, " | %d iterations%s, gap %s%s, %.1f s", e.iterations,
                      e.started_from ? (" from " + std::to_string(e.started_from)).c_str() : "",
                      gap_text(e.gap).c_str(), e.steady ? "" : " (not met)", e.seconds);
        err_ << "olgui calibrate: " << s.evaluations.size() << ": " << values_text(o_, e) << buf
             << '\n'
             << std::flush;
    }

    void finding(const std::string& line) override {
        err_ << "olgui calibrate: " << line << '\n' << std::flush;
    }

  private:
    const CalibrationOptions& o_;
    std::ostream& err_;
    bool quiet_;
};

// The final run as `olgui --tol X --update anderson` in OUT makes it: its
// results named by that command's fingerprint, and the report of the
// iteration it ends on, kept for the set.
class FinalRun final : public RunObserver {
  public:
    // Tolerance and asset choice are passed in because the fingerprint is built from a RunChoice,
    // not from the solve options. A further option that departs from the command's defaults in the
    // final run has to be set in inputs_read too.
    FinalRun(double tolerance, AssetChoice assets) : tolerance_(tolerance), assets_(assets) {}
    void inputs_read(RunInputs& inputs, std::string_view parameters,
                     std::string_view profile) override {
        RunChoice choice; // the command's defaults otherwise
        choice.tolerance = tolerance_;
        choice.update = "anderson";
        choice.assets = assets_;
        inputs.fingerprint =
            fingerprint(parameters, profile, choice.iterations, fingerprint_options(choice));
    }
    // The report is rendered for the last iteration alone and stays empty until then, so it can be
    // read only after the solve has returned.
    void iteration_done(const RunView& view, bool last) override {
        if (last) report = report_text(view, MYDATE());
    }

    std::string report;

  private:
    double tolerance_;
    AssetChoice assets_;
};

// The calibrated inputs, from the texts the search read, and the steady
// state there from the built-in start values, solved in memory: `files`
// gets the set OUT is to hold but for its document, which OUT is not
// given until the whole set is there.
Evaluation final_run(const CommandLine& cl, const CalibrationOptions& o,
                     const EconomyInputs& economy, const Evaluation& best, const fs::path& out,
                     double seconds0, std::vector<OutputFile>& files) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> keys, values;
    for (std::size_t j = 0; j < o.free.size(); ++j) {
        keys.push_back(o.free[j].key);
        values.push_back(shortest_text(best.free[j]));
    }
    // The same text is solved below and stored in the set, so the results belong to exactly the
    // parameter file written beside them.
    const std::string parameters = sweep::override_parameters(economy.parameter_text, keys, values);
    // Named as the run in OUT names them.
    InputRequest request;
    // These paths only name the texts: the economy is built from memory, and the files need not
    // exist yet.
    request.parameter_file = (out / parameter_file).string();
    request.profile_file = (out / profile_file).string();
    std::ostringstream notices; // the search has said them
    const EconomyInputs calibrated =
        economy_from_texts(parameters, economy.profile_text, request, notices);
    SteadyState s;
    s.inputs.command_line = cl.args;
    const SolveOptions solve = steady_options(o);
    // Relies on steady_options having set a tolerance, which is dereferenced here unchecked.
    FinalRun observer(*solve.tolerance, solve.assets);
    Console quiet(nullptr);
    const RunOutcome outcome = solve_steady_state(s, calibrated, solve, quiet, &observer);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The run has ended, and its report lies beside the document.
    const RunRecord record{true, report_file, digest_of(observer.report)};
    // The results carry the whole command's time so far, the evaluation only this run's: 120 s
    // before and 8 s here give 128 and 8.
    files = {{parameter_file, parameters},
             {profile_file, economy.profile_text},
             {report_file, observer.report},
             {results_file, results_text(s.view(), seconds0 + elapsed, record)}};

    // The targets are measured on this run, while the free values are carried over from the
    // search's closest point.
    Evaluation f = evaluate_targets(s, outcome, o.targets);
    f.free = best.free;
    f.seconds = elapsed;
    return f;
}

// Shows the values the search chose beside the targets as the final run reached them.
void print_fit(std::FILE* out, const CalibrationOptions& o, const Evaluation& best,
               const Evaluation& f) {
    std::fprintf(out, "%-10s %-18s %s\n", "key", "value", "bracket");
    for (std::size_t j = 0; j < o.free.size(); ++j)
        std::fprintf(out, "%-10s %-18.10g %g:%g\n", o.free[j].key.c_str(), best.free[j],
                     o.free[j].lower, o.free[j].upper);
    std::fprintf(out, "\n%-10s %-14s %-14s %s\n", "target", "wanted", "reached", "error");
    for (std::size_t i = 0; i < o.targets.size(); ++i)
        std::fprintf(out, "%-10s %-14.8g %-14.8g %+.2e\n", o.targets[i].name.c_str(),
                     o.targets[i].wanted, f.reached[i], f.errors[i]);
    // Output is buffered, so a failed write may show only at the flush; the error flag is tested
    // after it.
    std::fflush(out);
    if (std::ferror(out))
        throw FileWriteError(std::string("cannot write the fit table to standard output: ") +
                             std::strerror(errno));
}

} // namespace

// An asset choice that does not parse falls back to the grid.
CalibrationOptions calibration_options(const CommandLine& cl) {
    CalibrationOptions o;
    o.free = cl.calibrate.free;
    o.targets = cl.calibrate.targets;
    o.target_tolerance = cl.calibrate.target_tolerance;
    o.max_evaluations = cl.calibrate.max_evaluations;
    o.warm = !cl.calibrate.cold;
    o.steady.settings.threads = cl.threads;
    o.steady.assets = parse_asset_choice(cl.calibrate.assets).value_or(AssetChoice::grid);
    return o;
}

int run_calibrate_command(const CommandLine& cl, std::FILE* out, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    // Counts from the command's start at each call, so the results, the document and the closing
    // message carry successively later times.
    auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto fail = [&](const std::string& message, int status) {
        err << "olgui: " << message << '\n';
        return status;
    };
    try {
        // Comes first, because the current folder is then recorded as the input folder and the
        // bare input names are resolved against it.
        enter_command_folder(cl.dir);
        const std::string input = fs::current_path().string();
        const fs::path out_dir =
            cl.calibrate.out.empty() ? fs::path("calibrated") : fs::path(cl.calibrate.out);
        // OUT as the user would name it from where the command started.
        const fs::path shown_out = as_named_from_start(cl.dir, out_dir.string());
        const CalibrationOptions o = calibration_options(cl);
        // OUT is not the input folder, holds an earlier calibration's files
        // or nothing, and can be written: checked before the inputs are
        // read, and claimed once they are accepted, before the search, so
        // that a second calibration into it is refused at once. It holds
        // the earlier set until the new one is written whole.
        const OutputFolder folder{
            out_dir.string(),
            "calibration",
            {parameter_file, profile_file, report_file, results_file, document_file},
            {},
            ".",
            document_file};
        check_output_folder(folder);
        SearchProgress progress(o, err, cl.quiet);
        InputRequest request;
        request.parameter_file = parameter_file;
        request.profile_file = profile_file;
        request.key_notices_without_file = false;
        // Notices about the inputs go to the user here; the final run collects its own and drops
        // them.
        const EconomyInputs economy = read_economy(request, err);
        check_calibration(o, economy);
        // A named object, so the claim lasts through the search and the write; an exception
        // destroys it before a handler below runs.
        const OutputClaim claim(folder);
        CalibrationSummary summary = calibrate(economy, o, &progress);
        const Evaluation& best = summary.closest();
        std::vector<OutputFile> files;
        const Evaluation f = final_run(cl, o, economy, best, out_dir, seconds(), files);
        // Has to precede the reading of summary.end, since the final run can change the verdict.
        judge_final_run(summary, f, o);
        const bool met = summary.end == CalibrationEnd::met;
        // Taken before the document is appended, so the document lists the digests of the four
        // other files and not its own.
        std::vector<FileDigest> digests;
        for (const OutputFile& file : files) digests.push_back({file.name, digest_of(file.text)});
        files.push_back(
            {document_file,
             calibration_text({o, summary, f, met, input, cl.args, digests}, seconds())});
        claim.write(files);
        // The set is already written, so a failure to print the table changes the exit status but
        // not OUT.
        print_fit(out, o, best, f);
        if (met) {
            if (!cl.quiet)
                err << "olgui calibrate: every target met after " << summary.evaluations.size()
                    << " evaluations (" << clock_text(seconds()) << "); " << shown_out.string()
                    << " holds the calibrated inputs\n";
            return exit_done;
        }
        // Missed targets still leave a full set in OUT, and this line appears even with --quiet.
        // The index counts from 0, so a best of 0 is evaluation 1.
        err << "olgui: calibrate: " << summary.finding << "; " << shown_out.string()
            << " holds the closest point (evaluation " << summary.best + 1 << ")\n";
        return exit_tolerance_missed;
    } catch (const InputError& e) {
        // Handlers are tried in order, so the specific types must stay above std::exception, which
        // would otherwise take bad_alloc and its like and lose their own status.
        return fail(e.what(), exit_bad_input);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the steady states on these grids", exit_bad_input);
    } catch (const RunStopped& e) {
        return fail(e.what(), exit_stopped);
    } catch (const FileWriteError& e) {
        return fail(e.what(), exit_stopped);
    } catch (const std::exception& e) {
        return fail(std::string("calibrate stopped: ") + e.what(), exit_stopped);
    }
}

} // namespace olgui
