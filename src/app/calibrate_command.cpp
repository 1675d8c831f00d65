#include "app/calibrate_command.hpp"

#include "app/calibration_document.hpp"
#include "inputs/exit_status.hpp"
#include "inputs/fingerprint.hpp"
#include "inputs/run_choice.hpp"
#include "model/convergence.hpp"
#include "model/startup.hpp"
#include "report/json_results.hpp"
#include "solve/steady_state.hpp"
#include "sweep/scenario_dir.hpp"
#include "toolbox/clock.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sstream>

namespace olgui {

namespace {

namespace fs = std::filesystem;

constexpr const char* parameter_file = "Parameter.txt";
constexpr const char* profile_file = "germanprod.txt";
constexpr const char* report_file = "fa1a.txt";
constexpr const char* results_file = "results.json";
constexpr const char* document_file = "calibration.json";

double number_of(const std::string& text, const std::string& option, const std::string& form) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
        throw InputError(option + ": '" + text + "' is not a number; give " + form);
    return v;
}

FreeKey free_key(const std::string& text) {
    const std::string form = "KEY=LO:HI, such as b=0.95:0.995";
    const std::size_t eq = text.find('='), colon = text.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos || eq == 0)
        throw InputError("--free " + text + ": give " + form);
    const std::string option = "--free " + text.substr(0, eq);
    return {text.substr(0, eq), number_of(text.substr(eq + 1, colon - eq - 1), option, form),
            number_of(text.substr(colon + 1), option, form)};
}

Target target(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw InputError("--target " + text + ": give NAME=VALUE, such as ky=4.0");
    return {text.substr(0, eq),
            number_of(text.substr(eq + 1), "--target " + text.substr(0, eq), "NAME=VALUE")};
}

bool ours(const std::string& name) {
    for (const char* f : {parameter_file, profile_file, report_file, results_file, document_file})
        if (name == f || name.rfind(std::string(".") + f + ".", 0) == 0) return true;
    return false;
}

// OUT is not the input folder, and holds an earlier calibration's files
// or nothing; checked before the search, made after it.
void check_out(const fs::path& out) {
    std::error_code ec;
    if (out.empty()) throw InputError("-o: an empty path names no folder");
    if (fs::exists(out, ec) && fs::equivalent(out, ".", ec))
        throw InputError("-o " + out.string() +
                         " is the input folder, which a calibration never writes: give it a "
                         "folder of its own");
    if (!fs::exists(out, ec)) return;
    if (!fs::is_directory(out, ec)) throw InputError(out.string() + " is not a folder");
    for (const fs::directory_entry& e : fs::directory_iterator(out, ec))
        if (!ours(e.path().filename().string()))
            throw InputError(out.string() + " holds " + e.path().filename().string() +
                             ", which is no file of a calibration: give the calibration a folder "
                             "of its own");
}

void make_out(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw InputError("cannot make " + out.string() + ": " + ec.message());
    for (const char* f : {parameter_file, profile_file, report_file, results_file, document_file}) {
        remove_stale_temporaries((out / f).string());
        check_writable_beside((out / f).string());
    }
}

std::string values_text(const CalibrationOptions& o, const Evaluation& e) {
    std::string text;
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
    SearchProgress(const CalibrationOptions& o, std::ostream& err, bool quiet)
        : o_(o), err_(err), quiet_(quiet) {}

    void evaluation_done(const CalibrationSummary& s, const Evaluation& e) override {
        if (quiet_) return;
        char buf[160];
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

// What identifies the final run's results: those of `olgui --tol X
// --update anderson` in OUT.
class FinalInputs final : public RunObserver {
  public:
    FinalInputs(double tolerance, AssetChoice assets) : tolerance_(tolerance), assets_(assets) {}
    void inputs_read(RunInputs& inputs, std::string_view parameters,
                     std::string_view profile) override {
        RunChoice choice; // the command's defaults otherwise
        choice.tolerance = tolerance_;
        choice.update = "anderson";
        choice.assets = assets_;
        inputs.fingerprint =
            fingerprint(parameters, profile, choice.iterations, fingerprint_options(choice));
    }

  private:
    double tolerance_;
    AssetChoice assets_;
};

// The calibrated inputs in OUT and the steady state there from the
// built-in start values, with its report and results document.
FinalRun final_run(const CommandLine& cl, const CalibrationOptions& o, const Evaluation& best,
                   const fs::path& out, double seconds0) {
    const auto start = std::chrono::steady_clock::now();
    const FileText base = read_text_file(parameter_file);
    const FileText profile = read_text_file(profile_file);
    if (base.status != FileStatus::ok) throw InputError(read_problem(base, parameter_file));
    if (profile.status != FileStatus::ok) throw InputError(read_problem(profile, profile_file));
    std::vector<std::string> keys, values;
    for (std::size_t j = 0; j < o.free.size(); ++j) {
        keys.push_back(o.free[j].key);
        values.push_back(shortest_text(best.free[j]));
    }
    replace_file((out / parameter_file).string(),
                 sweep::override_parameters(base.text, keys, values));
    replace_file((out / profile_file).string(), profile.text);

    RunOptions r;
    r.inputs.parameter_file = (out / parameter_file).string();
    r.inputs.profile_file = (out / profile_file).string();
    r.report_file = (out / report_file).string();
    r.solve = steady_options(o);
    SteadyState s;
    s.inputs.command_line = cl.args;
    FinalInputs fingerprint(*r.solve.tolerance, r.solve.assets);
    Console quiet(nullptr);
    std::ostringstream notices; // the search has said them
    const RunOutcome outcome = run(s, r, quiet, notices, &fingerprint);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The run has ended, and its report lies beside the document.
    write_results((out / results_file).string(), s.view(), seconds0 + elapsed,
                  record_of_report((out / report_file).string(), report_file, true));

    return final_fit(o, s, outcome, elapsed);
}

void print_fit(std::FILE* out, const CalibrationOptions& o, const Evaluation& best,
               const FinalRun& f) {
    std::fprintf(out, "%-10s %-18s %s\n", "key", "value", "bracket");
    for (std::size_t j = 0; j < o.free.size(); ++j)
        std::fprintf(out, "%-10s %-18.10g %g:%g\n", o.free[j].key.c_str(), best.free[j],
                     o.free[j].lower, o.free[j].upper);
    std::fprintf(out, "\n%-10s %-14s %-14s %s\n", "target", "wanted", "reached", "error");
    for (std::size_t i = 0; i < o.targets.size(); ++i)
        std::fprintf(out, "%-10s %-14.8g %-14.8g %+.2e\n", o.targets[i].name.c_str(),
                     o.targets[i].wanted, f.reached[i], f.errors[i]);
    std::fflush(out);
}

} // namespace

CalibrationOptions calibration_options(const CommandLine& cl) {
    CalibrationOptions o;
    for (const std::string& f : cl.calibrate.free) o.free.push_back(free_key(f));
    for (const std::string& t : cl.calibrate.targets) o.targets.push_back(target(t));
    o.target_tolerance = cl.calibrate.target_tolerance;
    o.max_evaluations = cl.calibrate.max_evaluations;
    o.warm = !cl.calibrate.cold;
    o.steady.settings.threads = cl.threads;
    o.steady.assets = parse_asset_choice(cl.calibrate.assets).value_or(AssetChoice::grid);
    return o;
}

FinalRun final_fit(const CalibrationOptions& o, const SteadyState& s, const RunOutcome& outcome,
                   double seconds) {
    FinalRun f;
    const nlohmann::ordered_json results = results_json(s.view(), 0)["results"];
    for (const Target& t : o.targets) {
        const auto& v = results[t.name];
        f.reached.push_back(v.is_number() ? v.get<double>() : std::nan(""));
        f.errors.push_back(target_error(f.reached.back(), t.wanted));
    }
    f.gap = s.record.gaps.at(std::size_t(s.result.q - 1)).largest();
    f.converged = outcome.end == RunEnd::converged;
    f.iterations = s.record.iterations_run();
    f.seconds = seconds;
    return f;
}

bool final_meets(const CalibrationOptions& o, const FinalRun& f) {
    if (!f.converged) return false;
    for (const double e : f.errors)
        if (!(std::abs(e) <= o.target_tolerance)) return false;
    return true;
}

void settle_end(CalibrationSummary& summary, const FinalRun& f, bool met) {
    if (summary.end != CalibrationEnd::met || met) return;
    summary.end = CalibrationEnd::not_reproduced;
    summary.finding = "the steady state at the values found, solved again from the "
                      "built-in start values, is another fixed point that misses the "
                      "targets (largest error " +
                      gap_text(std::abs(f.errors.empty() ? 0 : f.errors[0])) +
                      "): the grid is too coarse for the targets; refine it";
}

int run_calibrate_command(const CommandLine& cl, std::FILE* out, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto fail = [&](const std::string& message, int status) {
        err << "olgui: " << message << '\n';
        return status;
    };
    try {
        if (!cl.dir.empty()) {
            std::error_code ec;
            fs::current_path(cl.dir, ec);
            if (ec) throw InputError("cannot run in " + cl.dir + ": " + ec.message());
        }
        const std::string input = fs::current_path().string();
        const fs::path out_dir =
            cl.calibrate.out.empty() ? fs::path("calibrated") : fs::path(cl.calibrate.out);
        // OUT as the user would name it from where the command started.
        const fs::path shown_out =
            out_dir.is_relative() && !cl.dir.empty() ? fs::path(cl.dir) / out_dir : out_dir;
        const CalibrationOptions o = calibration_options(cl);
        check_out(out_dir);
        SearchProgress progress(o, err, cl.quiet);
        InputRequest request;
        request.parameter_file = parameter_file;
        request.profile_file = profile_file;
        const EconomyInputs economy = read_economy(request, err);
        CalibrationSummary summary = calibrate(economy, o, &progress);
        make_out(out_dir);
        const Evaluation& best = summary.closest();
        const FinalRun f = final_run(cl, o, best, out_dir, seconds());
        const bool met = final_meets(o, f);
        settle_end(summary, f, met);
        replace_file((out_dir / document_file).string(),
                     calibration_text({o, summary, f, met, input, cl.args}, seconds()));
        print_fit(out, o, best, f);
        if (met) {
            if (!cl.quiet)
                err << "olgui calibrate: every target met after " << summary.evaluations.size()
                    << " evaluations (" << clock_text(seconds()) << "); " << shown_out.string()
                    << " holds the calibrated inputs\n";
            return exit_done;
        }
        err << "olgui: calibrate: " << summary.finding << "; " << shown_out.string()
            << " holds the closest point (evaluation " << summary.best + 1 << ")\n";
        return exit_tolerance_missed;
    } catch (const InputError& e) {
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
