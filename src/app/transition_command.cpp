/*
 * Runs a transition between two economies from a parsed command line and turns its end into an
 * exit status. run_transition_command checks the output folder, then hands run_transition an
 * Outputs observer, whose callbacks claim the folder, report progress and rewrite the tables and
 * the document after a path iteration. The callbacks and the closing lines read the same
 * TransitionRun, which the solve fills in as it goes. accepted() has to come before the first path
 * iteration, since writing goes through the claim made there. Failures arrive as exceptions, and a
 * solve that ends normally is judged by its findings.
 */
#include "app/transition_command.hpp"
#include "app/command_folder.hpp"
#include "app/latex_file.hpp"
#include "app/output_folder.hpp"

#include "inputs/exit_status.hpp"
#include "report/transition_json.hpp"
#include "solve/transition.hpp"
#include "solve/verdict.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace olgui {

namespace {

constexpr const char* document_file = "transition.json";
constexpr const char* paths_file = "paths.csv";
constexpr const char* cohorts_file = "cohorts.csv";
constexpr const char* compensation_file = "compensation.csv";
constexpr const char* compensated_paths_file = "compensated_paths.csv";

// OUT holds a transition's files (and its figures), or nothing: a folder
// of anything else is refused rather than written into.
OutputFolder out_folder(const std::string& out) {
    // Both the check before the solve and the claim in accepted() use this one description, so
    // they agree on what may stand in OUT. A new output file has to be named here too.
    return {out,
            "transition",
            {document_file, paths_file, cohorts_file, compensation_file, compensated_paths_file},
            {"figures"}};
}

// What the command prints as it goes, and the two files after every path
// iteration.
class Outputs final : public TransitionObserver {
  public:
    // With quiet or progress set, out_ is null and line() prints nothing; the status line goes to
    // err_ instead. The clock starts here, so the times shown include the two steady states.
    Outputs(const CommandLine& cl, std::FILE* out, std::ostream& err, bool err_is_terminal)
        : cl_(cl), out_(cl.quiet || cl.progress ? nullptr : out), err_(err),
          terminal_(err_is_terminal), start_(std::chrono::steady_clock::now()) {}

    // OUT is made and held once the inputs are accepted, not before.
    void accepted() override { claim_.emplace(out_folder(cl_.transition.out)); }

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    void steady_state_done(const char* which, const SteadyState& s,
                           const RunOutcome& outcome) override {
        const ConvergenceRecord& c = s.record;
        // `reported` counts iterations from 1, the gaps from 0: iteration 5 has its gap at index
        // 4.
        const double gap = c.gaps[std::size_t(outcome.reported - 1)].largest();
        if (outcome.end == RunEnd::converged) {
            line(std::string(which) + ": steady state after " + std::to_string(c.iterations_run()) +
                 " iterations, gap " + gap_text(gap) + " (" + clock_text(seconds()) + ")");
            return;
        }
        // An unmet steady state does not stop the command. It is reported on err_ even under
        // quiet, after a newline for any status line still open there.
        finish_status();
        err_ << "olgui: " << which << ": " << verdict(s, outcome)
             << "; the path starts from that iteration\n";
    }

    void jacobian_done(const PathJacobianSummary& summary) override {
        char text[96];
        std::snprintf(text, sizeof text, "jacobian of the path: %.1f s, %.0f MB", summary.seconds,
                      summary.peak_bytes / 1e6);
        line(std::string(text) + " (" + clock_text(seconds()) + ")");
    }

    void path_iteration_done(const TransitionRun& run) override {
        progress(run, run.result.record, "path iteration ");
    }

    void compensated_iteration_done(const TransitionRun& run) override {
        progress(run, run.compensated->record, "compensated path iteration ");
    }

    // Safe to call at any time: the newline is written only when a redrawn line is open, and a
    // second call does nothing.
    void finish_status() {
        if (open_) err_ << '\n';
        open_ = false;
    }

  private:
    // The files first: a closed standard output loses no path iteration.
    void progress(const TransitionRun& run, const TransitionRecord& r, const std::string& what) {
        const int32_t p = r.iterations_run();
        const double gap = r.gaps.back();
        write(run);
        line(what + std::to_string(p) + ": gap " + gap_text(gap) + ", " + r.decided_by.back() +
             " (" + clock_text(seconds()) + ")");
        status(what, p, gap, r.tolerance);
    }

    // A closed standard output (`| head -1`) stops the transition as it
    // stops a run, with a message and exit status 1.
    void line(const std::string& text) {
        if (out_ == nullptr) return;
        std::fprintf(out_, " %s\n", text.c_str());
        // The flush makes a failed write show at this line instead of at some later one, when the
        // buffer fills; ferror also catches an error left by an earlier write.
        if (std::fflush(out_) != 0 || std::ferror(out_))
            throw FileWriteError(std::string("cannot write the progress lines: ") +
                                 std::strerror(errno));
    }

    // The iteration, the gap and, from the fall of the gap so far, the
    // time left to the tolerance.
    void status(const std::string& what, int32_t p, double gap, double tolerance) {
        if (!cl_.progress) return;
        const double now = seconds();
        std::string text =
            what + std::to_string(p) + ", gap " + gap_text(gap) + ", " + clock_text(now);
        // Each path counts its iterations from 1, so the compensated path starts a new baseline
        // here and its estimate takes nothing from the path before it.
        if (p == 1) {
            first_gap_ = gap;
            first_seconds_ = now;
        }
        // The estimate takes the gap to fall by a constant factor per iteration. With gap 1e-1 at
        // 10 s, 1e-3 at 30 s in iteration 3 and tolerance 1e-5, the rate is ln(0.01)/2, about
        // -2.3; ln(0.01)/rate gives 2 iterations left, at 10 s each 20 s. Without a fall since the
        // first iteration the rate would be zero or of the wrong sign, so nothing is shown.
        if (p > 1 && gap < first_gap_ && gap > tolerance) {
            const double rate = std::log(gap / first_gap_) / (p - 1);
            const double left =
                std::log(tolerance / gap) / rate * ((now - first_seconds_) / (p - 1));
            // A tolerance of zero makes the logarithm, and so the time left, infinite; the text
            // then ends without an estimate.
            if (std::isfinite(left) && left > 0) text += ", about " + clock_text(left) + " left";
        }
        if (terminal_) {
            // The carriage return goes back to the start of the line and the escape sequence
            // clears what a longer text left behind. No newline follows, so finish_status() must
            // run before other output to err_.
            err_ << '\r' << text << "\x1b[K" << std::flush;
            open_ = true;
        } else {
            err_ << text << '\n' << std::flush;
        }
    }

    // The tables first, then the document that names their digests.
    void write(const TransitionRun& run) const {
        std::vector<OutputFile> set = transition_tables(run);
        // Taken before the document joins the set: it lists the digests of the tables and cannot
        // contain its own.
        const std::vector<FileDigest> files = digests_of(set);
        set.push_back({document_file, transition_document(run, cl_, seconds(), files)});
        claim_->write(set);
    }

    const CommandLine& cl_;
    std::FILE* out_;
    std::ostream& err_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    bool open_ = false;
    // Gap and time of iteration 1 of the path now being solved, the baseline for the time left.
    double first_gap_ = 0, first_seconds_ = 0;
    // Empty until accepted(); write() dereferences it without a check.
    std::optional<OutputClaim> claim_;
};

// What the compensation found, in one line: the common gain, and who of
// those alive at the reform is compensated.
std::string efficiency_line(const CompensationOutcome& c) {
    char gain[64];
    std::snprintf(gain, sizeof gain, "%+.2f %%", 100 * c.efficiency_gain);
    std::string text = "efficiency gain of the reform: ";
    if (std::isnan(c.efficiency_gain)) return text + "undefined";
    text += std::string(gain) + " of consumption for every cohort, ";
    // Compared exactly, not as printed: a share of 0.9996 is shown as "100.0 %" but does not count
    // as all cohorts.
    if (c.share_compensated == 1) return text + "all cohorts alive at the reform compensated";
    char share[64];
    std::snprintf(share, sizeof share, "%.1f %%", 100 * c.share_compensated);
    return text + share + " of the households alive at the reform compensated";
}

} // namespace

std::vector<OutputFile> transition_tables(const TransitionRun& run) {
    std::vector<OutputFile> set = {{paths_file, paths_csv(run.result)},
                                   {cohorts_file, cohorts_csv(run.result)}};
    // A compensated path can exist before its compensation does; until both are there, the set
    // holds the two tables of the uncompensated path alone.
    if (run.compensated && run.compensated->compensation) {
        set.push_back({compensation_file, compensation_csv(run.result, *run.compensated)});
        set.push_back({compensated_paths_file, paths_csv(*run.compensated)});
    }
    return set;
}

std::vector<FileDigest> digests_of(const std::vector<OutputFile>& files) {
    std::vector<FileDigest> out;
    for (const OutputFile& f : files) out.push_back({f.name, digest_of(f.text)});
    return out;
}

TransitionOptions transition_options(const CommandLine& cl) {
    const TransitionCommandOptions& c = cl.transition;
    TransitionOptions o;
    o.periods = c.periods;
    o.from = c.from;
    o.solve.tolerance = c.tolerance;
    o.solve.max_iterations = c.max_iterations;
    o.solve.assets = parse_asset_choice(c.assets).value_or(AssetChoice::grid);
    // The update is looked up for the asset choice, so `assets` has to be set first.
    o.solve.update = path_update_named(c.update, o.solve.assets);
    o.solve.settings.threads = cl.threads;
    o.compensate = c.compensate;
    return o;
}

std::string transition_document(const TransitionRun& run, const CommandLine& cl, double seconds,
                                const std::vector<FileDigest>& files) {
    const TransitionCommandOptions& t = cl.transition;
    // Goes through transition_options() so that the document names the update the solver was
    // given, not the raw text of the command line.
    const std::string update = update_name(transition_options(cl).solve.update);
    TransitionView v{{t.base, run.base.par, run.base.result, run.base.record,
                      run.base.inputs.method.start_document, run.base.inputs.method.update,
                      run.base.inputs, run.base.grid},
                     {t.reform, run.reform.par, run.reform.result, run.reform.record,
                      run.reform.inputs.method.start_document, run.reform.inputs.method.update,
                      run.reform.inputs, run.reform.grid},
                     run.result,
                     update,
                     cl.args};
    if (run.compensated && run.compensated->compensation)
        v.sections.emplace_back("compensation", compensation_json(*run.compensated));
    // Complete once every path asked for has ended.
    const bool ended = run.result.record.end &&
                       (!t.compensate || (run.compensated && run.compensated->record.end));
    if (ended) v.findings = transition_findings(run, t.base, t.reform, "the files");
    v.files = files;
    return transition_text(v, seconds);
}

int run_transition_command(const CommandLine& cl, std::FILE* out, std::ostream& err,
                           bool err_is_terminal) {
    Outputs outputs(cl, out, err, err_is_terminal);
    // Declared outside the try block because the findings, the LaTeX table and the efficiency line
    // read it after the solve.
    TransitionRun run;
    // Closes an open status line first, so that the message starts on a line of its own.
    auto fail = [&](const std::string& message, int status) {
        outputs.finish_status();
        err << "olgui: " << message << '\n';
        return status;
    };
    try {
        enter_command_folder(cl.dir);
        // A folder that cannot be used is refused here, before the steady states are solved; it is
        // claimed only later, in accepted().
        check_output_folder(out_folder(cl.transition.out));
        if (!cl.transition.latex.empty()) check_latex_file(cl.transition.latex, cl.transition.out);
        run_transition(run, {cl.transition.base, cl.transition.reform, cl.transition.base_start},
                       transition_options(cl), err, &outputs);
    } catch (const InputError& e) {
        return fail(e.what(), exit_bad_input);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for a path of " + std::to_string(cl.transition.periods) +
                        " periods on these grids",
                    exit_bad_input);
    } catch (const RunStopped& e) {
        return fail(e.what(), exit_stopped);
    } catch (const FileWriteError& e) {
        return fail(e.what(), exit_stopped);
    } catch (const std::exception& e) {
        return fail(std::string("transition stopped: ") + e.what(), exit_stopped);
    }
    outputs.finish_status();
    const std::vector<std::string> findings =
        transition_findings(run, cl.transition.base, cl.transition.reform, "the files");
    if (!cl.transition.latex.empty()) {
        std::string command = "olgui";
        for (const std::string& a : cl.args) command += " " + a;
        std::vector<std::string> comments = {command};
        // The findings go into the LaTeX file as comments, so a table from a path that is no
        // equilibrium says so even when it is separated from the messages on err.
        for (const std::string& line : findings)
            comments.push_back("not an equilibrium path: " + line);
        try {
            write_latex_file(cl.transition.latex, cohorts_latex(run.result, comments));
        } catch (const FileWriteError& e) {
            return fail(e.what(), exit_stopped);
        }
    }
    for (const std::string& line : findings) err << "olgui: " << line << '\n';
    if (run.compensated) {
        // Written to `out` itself, not through line(), so the result appears under quiet and
        // progress as well.
        std::fprintf(out, "%s\n", efficiency_line(*run.compensated->compensation).c_str());
        std::fflush(out);
    }
    // A path with findings has still written its files; only the status and the messages set it
    // apart.
    return findings.empty() ? exit_done : exit_tolerance_missed;
}

} // namespace olgui
