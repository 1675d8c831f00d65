#include "app/run_command.hpp"

#include "app/command_folder.hpp"
#include "app/run_signals.hpp"
#include "app/status_line.hpp"
#include "app/unique_check.hpp"
#include "equilibrium/grid_end.hpp"
#include "inputs/exit_status.hpp"
#include "inputs/fingerprint.hpp"
#include "inputs/parameter_set.hpp"
#include "inputs/run_choice.hpp"
#include "model/memory.hpp"
#include "report/json_results.hpp"
#include "report/report.hpp"
#include "solve/steady_state.hpp"
#include "solve/verdict.hpp"
#include "sweep/scenario_dir.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>

namespace olgui {

namespace {

namespace fs = std::filesystem;

constexpr const char* report_file = "fa1a.txt";
constexpr const char* parameter_file = "Parameter.txt";
constexpr const char* profile_file = "germanprod.txt";

// Whether two paths name one file: the same inode when both exist (hard
// links, symlinks), else the same place once symlinks are resolved.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// The results go where nothing of the run is: the document replaces what
// the path names, so a wrong path would take the report, an input or a
// device node with it. Checked before any computation.
void check_results_path(const std::string& path) {
    const fs::path p(path);
    for (const char* name : {report_file, parameter_file, profile_file})
        if (same_file(p, name))
            throw InputError("--json " + path + ": is the run's " + name +
                             "; give the results a file of their own");
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(parent, ec))
        throw InputError("--json " + path + ": no directory " + parent.string());
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        throw InputError("--json " + path + ": is " + file_kind(st.type()) +
                         ", not a file the results may replace");
}

// A folder that cannot be written would stop the run only after its first
// iteration; what earlier runs killed while writing left there goes first.
void prepare_outputs(const std::string& json_file) {
    remove_stale_temporaries(report_file);
    check_writable_beside(report_file);
    if (json_file.empty() || json_file == "-") return;
    remove_stale_temporaries(json_file);
    check_writable_beside(json_file);
}

// The report a results document goes with, as a reader finds it from the
// document's folder (in full for a document on standard output).
std::string report_as_seen_from(const std::string& json_file) {
    const fs::path report = fs::absolute(report_file);
    if (json_file == "-") return report.string();
    std::error_code ec;
    const fs::path relative = fs::relative(report, fs::absolute(json_file).parent_path(), ec);
    return ec || relative.empty() ? report.string() : relative.string();
}

// `--json -`: the document on standard output after every iteration.
void print_results(std::FILE* out, const RunView& r, double seconds, const RunRecord& record) {
    const std::string text = results_text(r, seconds, record);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    if (std::ferror(out))
        throw FileWriteError(std::string("cannot write the results to standard output: ") +
                             std::strerror(errno));
}

// What the run tells as it goes: the fingerprint once the inputs are
// read, the results document after every iteration, the status line.
class RunOutputs final : public RunObserver, public StageWatcher {
  public:
    RunOutputs(const CommandLine& cl, std::FILE* out, const SteadyState& s, StatusLine* status,
               std::function<double()> seconds)
        : cl_(cl), out_(out), s_(s), status_(status), seconds_(std::move(seconds)) {}

    void inputs_read(RunInputs& inputs, std::string_view parameters,
                     std::string_view profile) override {
        if (!cl_.json_file.empty()) inputs.fingerprint = run_fingerprint(cl_, parameters, profile);
    }

    // The report as the document names it, once the run is in its folder.
    void name_report(std::string name) { report_name_ = std::move(name); }

    // A stopping signal waits until the iteration's report and document are
    // both out, so that the pair describes one iteration.
    void report_due() override { hold_run_signals(); }

    void iteration_done(const RunView& r, bool last) override {
        if (cl_.json_file == "-")
            print_results(out_, r, seconds_(), record_of_report(report_file, report_name_, last));
        else if (!cl_.json_file.empty())
            write_results(cl_.json_file, r, seconds_(),
                          record_of_report(report_file, report_name_, last));
        // The best iteration's report again at the end is no step forward.
        if (status_ != nullptr && r.it.q == r.record.iterations_run())
            status_->iteration_done(r.it.q, r.it.agg.knew, r.record.gaps.back().largest());
        release_run_signals();
    }

    void stage(Phase phase, int32_t q, int32_t age) override {
        // The capital of the last iteration while this one is under way.
        if (status_ != nullptr) status_->stage(phase, q, age, s_.result.agg.knew);
    }

  private:
    const CommandLine& cl_;
    std::FILE* out_;
    const SteadyState& s_;
    StatusLine* status_;
    std::function<double()> seconds_;
    std::string report_name_;
};

} // namespace

// What does not fit, with the record named when it is the cause.
std::string memory_message(const SteadyState& s) {
    char buf[320];
    const int32_t nk = s.par.nk, nl = s.par.nl, planned = s.record.planned;
    const double need = steady_state_bytes(nk, nl, planned, s.keeps_best, s.par.assets);
    const int n = std::snprintf(buf, sizeof buf,
                                "not enough memory for nk = %d, nl = %d: the arrays need %.3g GB",
                                nk, nl, need / 1e9);
    const double record = record_bytes(planned);
    if (record > need / 10 && n > 0 && std::size_t(n) < sizeof buf)
        std::snprintf(buf + n, sizeof buf - n, ", %.3g GB of them the record of %d iterations",
                      record / 1e9, planned);
    return buf;
}

// Savings cut off at the top of the asset grid distort the results, and
// nothing else in them shows it.
std::string grid_end_warning(const SteadyState& s) {
    const GridEnd& end = s.result.top;
    if (!(end.peak_share > grid_end_warning_share)) return {};
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "%.3g %% of the households hold the largest asset grid point "
                  "(kmax = %g), most at age %d (%.3g %% of that age); their savings are cut off "
                  "there: raise kmax",
                  100 * end.share, s.par.kmax, end.peak_age, 100 * end.peak_share);
    return buf;
}

std::string run_fingerprint(const CommandLine& cl, std::string_view parameters,
                            std::string_view profile) {
    std::string options =
        fingerprint_options({cl.iterations, cl.tolerance, cl.max_iterations, cl.update,
                             parse_asset_choice(cl.assets).value_or(AssetChoice::grid)});
    for (const std::string& set : cl.set) options += " set " + set;
    return fingerprint(parameters, profile, cl.iterations, options);
}

RunOptions run_options(const CommandLine& cl) {
    RunOptions options;
    options.solve.iterations = cl.iterations;
    options.solve.tolerance = cl.tolerance;
    options.solve.max_iterations = cl.max_iterations;
    options.solve.update = cl.update == "anderson" ? Update::anderson : Update::damped;
    options.solve.assets = parse_asset_choice(cl.assets).value_or(AssetChoice::grid);
    options.solve.settings.threads = cl.threads;
    options.inputs.strict = cl.strict;
    options.start_file = cl.start_file;
    for (const std::string& set : cl.set) options.inputs.overrides.push_back(parse_override(set));
    return options;
}

int run_model(const CommandLine& cl, std::FILE* out, std::ostream& err, bool err_is_terminal) {
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    SteadyState s;
    s.inputs.command_line = cl.args;
    std::optional<StatusLine> status;
    if (cl.progress)
        status.emplace(err, err_is_terminal, cl.tolerance ? cl.max_iterations : cl.iterations,
                       seconds, cl.tolerance);
    RunOutputs outputs(cl, out, s, status ? &*status : nullptr, seconds);
    Console console(cl.quiet || cl.progress ? nullptr : out, status ? &outputs : nullptr);

    auto fail = [&](const std::string& message, int status_code) {
        try {
            console.flush();
        } catch (const FileWriteError&) {
            // The progress lines are lost; the message says why the run ended.
        }
        if (status) status->finish();
        err << "olgui: " << message << '\n';
        return status_code;
    };
    // A signal that waits for the report and the document ends the run as
    // it leaves, should a write fail in between.
    struct Release {
        ~Release() { release_run_signals(); }
    } const release_at_end;
    RunOutcome outcome;
    try {
        enter_command_folder(cl.dir);
        if (!cl.json_file.empty() && cl.json_file != "-") check_results_path(cl.json_file);
        if (!cl.json_file.empty()) outputs.name_report(report_as_seen_from(cl.json_file));
        const RunOptions options = run_options(cl);
        prepare_outputs(cl.json_file);
        outcome = run(s, options, console, err, &outputs);
        console.flush();
    } catch (const InputError& e) {
        return fail(e.what(), exit_bad_input);
    } catch (const std::bad_alloc&) {
        return fail(memory_message(s), exit_bad_input);
    } catch (const RunStopped& e) {
        return fail(e.what(), exit_stopped);
    } catch (const FileWriteError& e) {
        return fail(e.what(), exit_stopped);
    } catch (const std::exception& e) {
        return fail(std::string("run stopped: ") + e.what(), exit_stopped);
    }
    if (status) status->finish();
    if (const std::string line = grid_end_warning(s); !line.empty())
        err << "olgui: warning: " << line << '\n';
    // A finding about the results, so --quiet keeps it.
    if (const std::string line = verdict(s, outcome); !line.empty())
        err << "olgui: " << line << '\n';
    const bool missed = cl.tolerance && outcome.end != RunEnd::converged;
    bool several = false;
    if (cl.check_unique) {
        try {
            several = check_unique(cl, s, outcome, err);
        } catch (const std::exception& e) {
            err << "olgui: check-unique stopped: " << e.what() << '\n';
            return exit_stopped;
        }
    }
    return missed || several ? exit_tolerance_missed : exit_done;
}

} // namespace olgui
