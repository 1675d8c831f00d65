#include "app/run_command.hpp"

#include "app/model_steps.hpp"
#include "app/status_line.hpp"
#include "driver/run.hpp"
#include "equilibrium/grid_end.hpp"
#include "report/json_results.hpp"
#include "report/report.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/parameter_set.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

namespace olgui {

namespace {

namespace fs = std::filesystem;

// A results file that cannot be written would stop the run only after its
// first iteration; say so before any computation.
void check_results_path(const std::string& path) {
    const fs::path p(path);
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(parent, ec))
        throw InputError("--json " + path + ": no directory " + parent.string());
    if (fs::is_directory(p, ec)) throw InputError("--json " + path + ": is a directory");
}

// Savings cut off at the top of the asset grid distort the results, and
// nothing else in them shows it.
void warn_of_grid_end(const ModelState& m, std::ostream& err) {
    const GridEnd end = grid_end(m);
    if (!(end.peak_share > grid_end_warning_share)) return;
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "olgui: warning: %.3g %% of the households hold the largest asset grid point "
                  "(kmax = %g), most at age %d (%.3g %% of that age); their savings are cut off "
                  "there: raise kmax\n",
                  100 * end.share, m.kmax, end.peak_age, 100 * end.peak_share);
    err << buf;
}

} // namespace

int run_model(const CommandLine& cl, std::FILE* out, std::ostream& err, bool err_is_terminal) {
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    RunOptions options;
    options.iterations = cl.iterations;
    options.tolerance = cl.tolerance;
    options.max_iterations = cl.max_iterations;
    options.update = cl.update == "anderson" ? Update::anderson : Update::damped;
    options.settings.threads = cl.threads;
    options.strict = cl.strict;

    ModelState m;
    m.command_line = cl.args;
    std::optional<StatusLine> status;
    if (cl.progress)
        status.emplace(err, err_is_terminal, cl.tolerance ? cl.max_iterations : cl.iterations,
                       seconds, cl.tolerance);
    Console::StageHook on_stage;
    if (status)
        on_stage = [&](Phase phase, int32_t q, int32_t age) {
            status->stage(phase, q, age, m.knew);
        };
    Console console(cl.quiet || cl.progress ? nullptr : out, on_stage);

    options.after_iteration = [&](const ModelState& state) {
        if (!cl.json_file.empty()) write_results(cl.json_file, state, seconds());
        // The best iteration's report again at the end is no step forward.
        if (status && state.q == state.convergence.iterations_run())
            status->iteration_done(state.q, state.knew, state.convergence.gaps.back().largest());
    };

    auto fail = [&](const std::string& message, int status_code) {
        console.flush();
        if (status) status->finish();
        err << "olgui: " << message << '\n';
        return status_code;
    };
    RunOutcome outcome;
    try {
        if (!cl.dir.empty()) {
            std::error_code ec;
            fs::current_path(cl.dir, ec);
            if (ec) throw InputError("cannot run in " + cl.dir + ": " + ec.message());
        }
        if (!cl.json_file.empty()) check_results_path(cl.json_file);
        for (const std::string& set : cl.set) options.overrides.push_back(parse_override(set));
        outcome = run(m, options, model_steps(), console, err);
    } catch (const InputError& e) {
        return fail(e.what(), 2);
    } catch (const std::bad_alloc&) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "not enough memory for nk = %d, nl = %d: the arrays need %.3g GB", m.nk, m.nl,
                      ModelState::bytes_needed(m.nk, m.nl) / 1e9);
        return fail(buf, 2);
    } catch (const RunStopped& e) {
        return fail(e.what(), 1);
    } catch (const FileWriteError& e) {
        return fail(e.what(), 1);
    } catch (const std::exception& e) {
        return fail(std::string("run stopped: ") + e.what(), 1);
    }
    console.flush();
    if (status) status->finish();
    warn_of_grid_end(m, err);
    // A finding about the results, so --quiet keeps it.
    if (const std::string line = verdict(m, outcome); !line.empty())
        err << "olgui: " << line << '\n';
    const bool missed = cl.tolerance && outcome.end != RunEnd::converged;
    return missed ? 3 : 0;
}

} // namespace olgui
