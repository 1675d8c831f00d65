/*
 * Carries out a sweep request from start to exit status. make_plan turns the sweep file and its
 * base into scenarios with their own parameters, folder and fingerprint, and run_sweep then takes
 * one of four ways: collect a summary, run a single array task, write a Slurm script, or run the
 * unfinished scenarios in a local pool. What has been done is judged from the scenario folders,
 * which is how a repeated sweep skips finished work. The lock on the output folder comes before
 * the work in it, shared for tasks and collections and exclusive for a sweep that lays out
 * folders.
 */
#include "sweep/sweep_command.hpp"

#include "inputs/exit_status.hpp"
#include "inputs/fingerprint.hpp"
#include "inputs/parameter_checks.hpp"
#include "sweep/finished.hpp"
#include "sweep/output_lock.hpp"
#include "sweep/runner.hpp"
#include "sweep/slurm.hpp"
#include "sweep/summary.hpp"
#include "sweep/transition_sweep.hpp"
#include "toolbox/param_reader.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

constexpr const char* summary_name = "summary.csv";
constexpr std::size_t large_sweep = 1000;

// The start time is captured by value, so the returned function stays valid after this call. A
// steady clock keeps the elapsed time from jumping when the system time is set.
std::function<double()> stopwatch() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

// Hands the status back so that a caller can report and return in one statement.
int fail(std::ostream& err, const std::string& message, int status) {
    err << "olgui: " << message << '\n' << std::flush;
    return status;
}

// Writes the array script into the output folder and, when asked, submits it. Whatever status
// sbatch fails with, the caller gets 1 and the message carries the number.
int write_slurm(const SweepRequest& cl, const Plan& plan, const std::string& olgui,
                std::ostream& err) {
    SlurmJob job;
    job.olgui = olgui;
    job.sweep_file = plan.sweep_file;
    job.out = plan.out;
    job.tasks = plan.scenarios.size();
    job.limit = cl.sweep.array_limit;
    // Without a thread count each task asks for one core. The core count of this machine is not
    // used, since the tasks may run on another.
    job.threads = cl.threads > 0 ? cl.threads : 1;
    job.choice = cl.run_choice();
    job.force = cl.sweep.force;
    if (plan.base) {
        // Made absolute because the script does not change folder itself, so a relative path would
        // depend on where the job starts.
        job.transition_base = fs::absolute(cl.sweep.transition);
        job.transition_words = cl.sweep.transition_words;
    }
    const fs::path script = plan.out / slurm_script_name;
    replace_file(script.string(), slurm_script(job));
    if (!cl.sweep.submit) {
        if (!cl.quiet)
            err << "olgui: wrote " << script.string() << " for " << job.tasks
                << " scenarios; submit it from its folder with sbatch " << slurm_script_name
                << ", then collect the summary with --collect\n";
        return 0;
    }
    const std::string sbatch = find_on_path("sbatch", std::getenv("PATH"));
    // The script is already written at this point, which is why the message can tell the user to
    // submit it by hand.
    if (sbatch.empty())
        return fail(err, "sbatch is not on the PATH; submit " + script.string() + " by hand", 1);
    std::string problem;
    const int status = submit(sbatch, plan.out, problem);
    // A negative status means sbatch never started, and `problem` says why; a positive one is how
    // sbatch itself ended.
    if (status < 0) return fail(err, problem, 1);
    if (status != 0) return fail(err, "sbatch ended with status " + std::to_string(status), 1);
    return 0;
}

// Runs one scenario of the plan for a Slurm array task. It writes the inputs of that scenario and
// of the base itself, so it does not depend on an earlier layout of the folder.
int run_task(const SweepRequest& cl, const Plan& plan, const std::string& olgui,
             std::ostream& err) {
    // The caller comes here only with a task above 0, so task - 1 below cannot wrap around. In a
    // sweep of 12, tasks 1 to 12 pass and 13 is an input error.
    const std::size_t task = static_cast<std::size_t>(cl.sweep.task);
    if (task > plan.scenarios.size())
        throw InputError("there is no scenario " + std::to_string(task) + ": the sweep has " +
                         std::to_string(plan.scenarios.size()));
    // The false asks for the shared form, which lets the other tasks of the array work in the same
    // folder. An exclusive lock would set them against each other.
    const OutputLock lock(plan.out, false);
    const Scenario& s = plan.scenarios[task - 1];
    write_inputs(s, plan.profile);
    if (plan.base) write_inputs(*plan.base, plan.base_profile);
    // Held until the function returns, so the finished check and the run happen under the same
    // lock and a second task for this scenario cannot come between them.
    const ScenarioLock scenario_lock(s.dir);
    if (!s.refused.empty()) return fail(err, "scenario " + s.name + " refused: " + s.refused, 1);
    // A task submitted again for a finished scenario ends well at once, before any time goes into
    // the base.
    if (!cl.sweep.force && is_finished(s)) return 0;
    const int threads = cl.threads > 0 ? cl.threads : available_cores();
    if (plan.base) {
        std::string problem;
        // A nonzero return is a signal that stopped the solve, and the process then ends by that
        // signal too. An ordinary failure comes back through `problem` instead.
        if (const int stop =
                solve_base(plan, {olgui, threads, cl.sweep.base_choice}, err, false, problem);
            stop != 0)
            end_by_signal(stop);
        if (!problem.empty()) return fail(err, problem, 1);
    }
    const RunSetup setup{olgui, threads, cl.run_choice(), cl.sweep.transition_words};
    const Status status = run_one(s, setup);
    if (status.exit_status == 0) return 0;
    // The missed tolerance keeps its own exit status so that a caller can tell it from a failure.
    // Other nonzero statuses become 1: a run that ended with 137 is named so in the message, and
    // the task returns 1.
    if (status.exit_status == exit_tolerance_missed)
        return fail(err, "scenario " + s.name + ": " + status.message, exit_tolerance_missed);
    return fail(err,
                "scenario " + s.name + " failed with status " + std::to_string(status.exit_status) +
                    (status.message.empty() ? "" : ": " + status.message),
                1);
}

// Scenario folders of an earlier sweep into the same folder that this
// sweep file no longer has: named, never removed, since they may hold
// results that someone still wants.
void warn_of_old_folders(const Plan& plan, std::ostream& err) {
    std::set<std::string> names;
    for (const Scenario& s : plan.scenarios) names.insert(s.name);
    std::vector<std::string> old;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop rather than an
    // exception.
    for (const auto& e : fs::directory_iterator(plan.out, ec)) {
        const std::string name = e.path().filename().string();
        // A folder is named only if its name is all digits, the plan lacks it and it holds the
        // marker file. A user's own folder 2024 without the marker is passed over.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            names.count(name) || !fs::exists(e.path() / files::scenario_marker, ec))
            continue;
        old.push_back(name);
    }
    if (old.empty()) return;
    // Directory entries come in no fixed order; sorting gives the same warning each time.
    std::sort(old.begin(), old.end());
    std::string list;
    for (std::size_t i = 0; i < old.size() && i < 10; ++i) list += (i ? ", " : "") + old[i];
    if (old.size() > 10) list += ", ...";
    err << "olgui: warning: " << old.size() << " scenario folder" << (old.size() > 1 ? "s" : "")
        << " in " << plan.out.string() << " of an earlier sweep that the sweep file no longer has ("
        << list << "): left as they are, and not in the summary\n"
        << std::flush;
}

// Collected with other options than the runs had (another --iterations
// or --tol, say), every row would say "not run with these inputs" over a
// good summary. The status of an older sweep does not name the options;
// its runs all had an exact count, which their results record.
void require_same_options(const Plan& plan) {
    for (const Scenario& s : plan.scenarios) {
        const std::string& options = s.options;
        Status status;
        std::string ran;
        if (read_status(s.dir, status)) ran = status.options;
        // Fallback for a status without options: recorded results of 40 iterations give
        // "--iterations 40", which is then compared as text with the options of this request.
        if (ran.empty())
            if (const int32_t n = recorded_iterations(s.dir); n != 0)
                ran = "--iterations " + std::to_string(n);
        // An empty `ran` means nothing is known of an earlier run, so a scenario that has not run
        // yet does not stop the collection.
        if (!ran.empty() && ran != options)
            throw InputError("--collect: scenario " + s.name + " ran with " + ran + ", not " +
                             options + "; collect with the same options (nothing was written)");
    }
}

// What a run of the scenario would say about its Parameter.txt and the
// profile before any computation; empty when it would say nothing.
// A key the sweep itself sets in every scenario (a table of the five
// regimes, say) is no slip where the scenario does not read it.
std::vector<std::string> input_faults(const Scenario& s, const std::string& profile,
                                      const std::vector<std::string>& swept) {
    // Notices of the reader go into a stream of their own instead of the terminal, and each line
    // of them becomes one fault.
    std::vector<std::string> faults;
    std::ostringstream notices;
    try {
        const std::string_view text = without_bom(s.parameters);
        const ParameterSet set = read_parameter_set(text, files::parameters, {}, notices);
        std::istringstream lines(notices.str());
        for (std::string line; std::getline(lines, line);) faults.push_back(line);
        std::vector<std::string> unread;
        // Builds the start of the slip message expected for each swept key that is present but not
        // read. A message from line_slips that begins with one of these is dropped below; other
        // slips are kept.
        for (const std::string& key : swept)
            if (const auto line = find_key_line(key, text);
                line && set[key].source == ValueSource::not_read)
                unread.push_back(std::string(files::parameters) + ":" + std::to_string(line->line) +
                                 ": " + key + " is read only above");
        for (std::string& w : line_slips(text, set))
            if (std::none_of(unread.begin(), unread.end(),
                             [&](const std::string& u) { return w.rfind(u, 0) == 0; }))
                faults.push_back(std::move(w));
        for (std::string& w : value_warnings(set)) faults.push_back(std::move(w));
        if (std::string e = value_error(set); !e.empty()) faults.push_back(std::move(e));
    } catch (const InputError& e) {
        // A parameter set that cannot be read is a fault like the others, so the remaining
        // scenarios still get checked. The profile below is checked in either case.
        faults.push_back(e.what());
    }
    if (std::string w = decimal_comma_warning(without_bom(profile), files::profile); !w.empty())
        faults.push_back(std::move(w));
    return faults;
}

} // namespace

// Each comparison adds 0 or 1. Refused scenarios are in neither the to-do list nor the finished
// ones, so run_sweep needs their number apart.
std::size_t refused_count(const Plan& plan) {
    std::size_t count = 0;
    for (const Scenario& s : plan.scenarios) count += !s.refused.empty();
    return count;
}

// Returns 0 to go on, a positive signal number when the solve was stopped, and -1 when it failed,
// with the reason already noted. The plan must have a base unless there is nothing to run.
int solve_base_before(const SweepRequest& cl, const Plan& plan, const std::string& olgui,
                      Progress& progress, std::ostream& err, bool err_is_terminal,
                      bool nothing_to_run) {
    if (nothing_to_run) return 0;
    const int threads = cl.threads > 0 ? cl.threads : available_cores();
    if (!cl.quiet && !is_finished(*plan.base))
        progress.note("olgui sweep: the steady state of the base first, in " +
                      plan.base->dir.string() + ", on " + std::to_string(threads) + " threads");
    std::string problem;
    const int stop =
        solve_base(plan, {olgui, threads, cl.sweep.base_choice}, err, err_is_terminal, problem);
    if (stop != 0) return stop;
    if (problem.empty()) return 0;
    progress.note("olgui: " + problem);
    return -1;
}

Plan make_plan(const SweepRequest& cl) {
    if (!cl.dir.empty()) {
        std::error_code ec;
        // Has to come before the paths below are made absolute and the files are read, since
        // relative names are meant from this folder. It changes the working directory of the whole
        // process.
        fs::current_path(cl.dir, ec);
        if (ec) throw InputError("cannot run in " + cl.dir + ": " + ec.message());
    }
    Plan plan;
    plan.sweep_file = fs::absolute(cl.sweep.file);
    plan.out = fs::absolute(cl.sweep.out);
    plan.sweep = read_sweep_file(cl.sweep.file);
    // The base files are read once and shared: each scenario is this text with its own values put
    // over the swept keys.
    const std::string base = read_input_file(plan.sweep.base / files::parameters);
    plan.profile = read_input_file(plan.sweep.base / files::profile);

    const std::size_t count = plan.sweep.scenarios.size();
    const std::string options = run_arguments_text(cl.run_choice());
    const std::string choice_options = fingerprint_options(cl.run_choice());
    plan.scenarios.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Scenario s;
        // Counts from 1, matching the Slurm task numbers; code that indexes a vector with it
        // subtracts 1.
        s.index = i + 1;
        s.name = scenario_name(s.index, count);
        s.dir = plan.out / s.name;
        s.parameters = override_parameters(base, plan.sweep.keys, plan.sweep.scenarios[i]);
        s.options = options;
        // Covers parameters, profile, iterations and options, so a change in one of them is meant
        // to make older results count as not belonging to these inputs.
        s.fingerprint = fingerprint(s.parameters, plan.profile, cl.iterations, choice_options);
        plan.scenarios.push_back(std::move(s));
    }
    // Comes after the loop, so the plan it is given already holds every scenario.
    if (!cl.sweep.transition.empty()) plan_transitions(plan, cl.sweep);
    return plan;
}

// Goes through all the scenarios before it throws, so one run shows more than the first fault. The
// caller does this before it claims the output folder, and the error ends the sweep with status 2.
void check_all_inputs(const Plan& plan, std::ostream& err) {
    std::size_t faulty = 0;
    if (plan.base)
        for (const std::string& f : input_faults(*plan.base, plan.base_profile, {}))
            err << "olgui: the base: " << f << '\n';
    for (const Scenario& s : plan.scenarios) {
        std::vector<std::string> faults = input_faults(s, plan.profile, plan.sweep.keys);
        if (!s.refused.empty()) faults.push_back("refused: " + s.refused);
        if (faults.empty()) continue;
        // A sweep of many scenarios with one fault in its base says it a few times only.
        if (++faulty <= 10)
            for (const std::string& f : faults)
                err << "olgui: scenario " << s.name << ": " << f << '\n';
    }
    if (plan.base && !input_faults(*plan.base, plan.base_profile, {}).empty()) ++faulty;
    if (faulty > 0)
        throw InputError("--strict: " + std::to_string(faulty) + " of " +
                         std::to_string(plan.scenarios.size()) +
                         " scenarios have faults in their inputs; nothing was run");
}

void write_all_inputs(const Plan& plan, std::ostream& err, bool quiet) {
    // Many folders take a while to make: say so rather than sit silent.
    if (!quiet && plan.scenarios.size() >= large_sweep)
        err << "olgui sweep: laying out " << plan.scenarios.size() << " scenario folders\n"
            << std::flush;
    for (const Scenario& s : plan.scenarios) write_inputs(s, plan.profile);
    if (plan.base) write_inputs(*plan.base, plan.base_profile);
    // Only folders absent from the plan are named, so the ones just written do not appear.
    warn_of_old_folders(plan, err);
}

// The pointers lead into plan.scenarios, so the plan must outlive the list and its vector must not
// change. Force brings back finished scenarios but not refused ones.
std::vector<const Scenario*> unfinished(const Plan& plan, bool force) {
    std::vector<const Scenario*> todo;
    for (const Scenario& s : plan.scenarios)
        if (s.refused.empty() && (force || !is_finished(s))) todo.push_back(&s);
    return todo;
}

std::string to_run_text(std::size_t todo, std::size_t count) {
    if (todo == 0) return "all " + std::to_string(count) + " scenarios finished before";
    return std::to_string(todo) + " of " + std::to_string(count) + " scenarios to run";
}

void write_start_summary(const Plan& plan, const std::vector<const Scenario*>& todo) {
    std::vector<bool> pending(plan.scenarios.size());
    // Index 1 marks pending[0]. Scenarios outside the list keep the row their folder gives them,
    // so earlier results show while the sweep runs.
    for (const Scenario* s : todo) pending[s->index - 1] = true;
    const fs::path file = plan.out / summary_name;
    remove_stale_temporaries(file.string());
    // Replaced at the end of the sweep; not worth a sync.
    replace_file(file.string(),
                 build_summary(plan.sweep.keys, plan.sweep.scenarios, plan.scenarios, pending).text,
                 false);
}

int write_summary(const Plan& plan, Progress& progress, std::ostream& err, bool quiet,
                  bool durable) {
    // No pending marks here: each row says what its folder holds now, including scenarios that
    // were never reached.
    const Summary summary = build_summary(plan.sweep.keys, plan.sweep.scenarios, plan.scenarios);
    const fs::path file = plan.out / summary_name;
    remove_stale_temporaries(file.string());
    replace_file(file.string(), summary.text, durable);
    const SummaryCounts& c = summary.counts;
    std::string text = std::to_string(plan.scenarios.size()) +
                       " scenarios: " + std::to_string(c.finished) + " finished, " +
                       std::to_string(c.failed) + " failed";
    if (c.missing > 0) text += ", " + std::to_string(c.missing) + " without results";
    if (c.short_of_tolerance > 0)
        text += "; " + std::to_string(c.short_of_tolerance) + " did not meet the tolerance";
    // The progress display is closed before the closing line is printed to the same stream.
    progress.finish();
    if (!quiet)
        err << "olgui sweep: " << text << "; summary in " << file.string() << '\n' << std::flush;
    // Failed or missing scenarios outweigh a missed tolerance. With 8 finished, 2 of them short of
    // it, the status is exit_tolerance_missed; one more scenario without results makes it 1.
    if (c.failed > 0 || c.missing > 0) return 1;
    return c.short_of_tolerance > 0 ? exit_tolerance_missed : 0;
}

int run_sweep(const SweepRequest& cl, const std::string& olgui, std::ostream& err,
              bool err_is_terminal) {
    try {
        const Plan plan = make_plan(cl);
        // Tasks of a Slurm array and collections share the folder; a sweep
        // that lays out and runs has it to itself.
        std::optional<OutputLock> lock;
        // The options are compared before anything is written, so a mismatch leaves the existing
        // summary as it was.
        if (cl.sweep.collect) {
            require_same_options(plan);
            if (fs::is_directory(plan.out)) lock.emplace(plan.out, false);
            // Silent, and there only because write_summary wants a progress display to finish.
            Progress quiet(err, false, true, plan.scenarios.size(), stopwatch());
            return write_summary(plan, quiet, err, cl.quiet);
        }
        if (cl.sweep.strict) check_all_inputs(plan, err);
        claim_output_folder(plan.out);
        // Must come before the exclusive lock below: run_task takes a shared one, and tasks of one
        // array would otherwise shut each other out.
        if (cl.sweep.task > 0) return run_task(cl, plan, olgui, err);
        lock.emplace(plan.out, true);
        write_all_inputs(plan, err, cl.quiet);
        // Worked out under the exclusive lock, so no array task can finish a scenario between this
        // check and the runs.
        std::vector<const Scenario*> todo = unfinished(plan, cl.sweep.force);
        write_start_summary(plan, todo);
        // By now the folders and a summary with pending rows are in place for the array; nothing
        // is run here.
        if (cl.sweep.slurm) return write_slurm(cl, plan, olgui, err);

        const PoolSize size = plan_pool(available_cores(), todo.size(), cl.sweep.jobs, cl.threads);
        Progress progress(err, err_is_terminal, cl.quiet, plan.scenarios.size(), stopwatch());
        const std::size_t refused = refused_count(plan);
        // Refused scenarios are taken off as well: of 10 with 6 to run and 1 refused, 3 count as
        // finished before.
        progress.finished_before(plan.scenarios.size() - todo.size() - refused);
        if (!cl.quiet)
            progress.note("olgui sweep: " + to_run_text(todo.size(), plan.scenarios.size()) +
                          (todo.empty() ? ""
                                        : ", " + std::to_string(size.jobs) + " at once with " +
                                              std::to_string(size.threads) + " threads each"));
        if (plan.base) {
            note_refusals(plan, progress);
            if (const int stop = solve_base_before(cl, plan, olgui, progress, err, err_is_terminal,
                                                   todo.empty());
                stop > 0) {
                // The summary is written first because end_by_signal is the last thing this
                // process does; its status is of no use here.
                write_summary(plan, progress, err, true);
                end_by_signal(stop);
            } else if (stop < 0) {
                // Without a base the transitions cannot run, so the pool gets an empty list and
                // the sweep still ends through its usual summary.
                todo.clear(); // the summary says they have not run
            }
        }
        std::optional<WarmStarts> warm;
        if (cl.sweep.warm) {
            warm.emplace(plan.sweep, plan.scenarios);
            // Told before the pool starts, so earlier scenarios are known from the first run on.
            // Comparing addresses works because the list points into plan.scenarios.
            for (const Scenario& s : plan.scenarios)
                if (std::find(todo.begin(), todo.end(), &s) == todo.end()) warm->finished(s);
        }
        const int stop =
            run_pool(todo, {olgui, size.threads, cl.run_choice(), cl.sweep.transition_words},
                     size.jobs, progress, warm ? &*warm : nullptr);
        const int status = write_summary(plan, progress, err, cl.quiet);
        // A stopped pool also leaves a summary, and only then does the process end by the signal,
        // so its caller sees the interruption rather than a plain exit status.
        if (stop != 0) end_by_signal(stop);
        return status;
    } catch (const InputError& e) {
        // Bad input ends with 2, which sets it apart from the 1 of other failures.
        return fail(err, e.what(), 2);
    } catch (const std::exception& e) {
        return fail(err, e.what(), 1);
    }
}

} // namespace olgui::sweep
