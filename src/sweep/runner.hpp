// Runs scenarios as separate olgui processes, so that a run that fails or
// crashes ends alone, each with `-C folder --quiet --threads T --json`
// and the options of its choice (iterations, or tolerance and update).
#pragma once

#include "inputs/run_choice.hpp"
#include "sweep/progress.hpp"
#include "sweep/scenario_dir.hpp"
#include "sweep/warm_start.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace olgui::sweep {

struct RunSetup {
    std::string olgui; // the program binary
    int32_t threads = 1;
    RunChoice choice;
    // The words every transition is given, for a scenario with a transition base.
    std::vector<std::string> transition_words = {};
};

// The arguments after the program of a scenario's run: `olgui -C FOLDER
// --quiet --threads T` with its choice and the results document, or for a
// transition `olgui transition BASE FOLDER -o FOLDER/transition --quiet
// --threads T --base-start BASE/results.json` and its words; `start`, when
// given, is a steady state's --start.
std::vector<std::string> run_words(const Scenario& s, const RunSetup& setup,
                                   const std::string& start = {});

// The message of a failed run, from its standard error: the last line of
// the program's own ("olgui: ..."), without the prefix, or else the last line.
std::string failure_message(std::string_view errors);

// Clears what an earlier run left and starts the run, from the results
// document `start` when one is named. Returns the process id, or -1 with
// `problem` set when it cannot be started.
pid_t start_run(const Scenario& s, const RunSetup& setup, std::string& problem,
                const std::string& start = {});

// The status of a run that ended with `wait_status`, as waitpid gives it,
// written into its folder. A run killed by signal N has status 128 + N.
Status record_run(const Scenario& s, int wait_status);

// Starts, waits for and records one run. SIGINT, SIGTERM and SIGHUP are
// passed on to it; once it has ended, the program ends by the signal.
Status run_one(const Scenario& s, const RunSetup& setup);

// Ends the program by `sig`, as if it had not been caught.
[[noreturn]] void end_by_signal(int sig);

// The cores this process may run on.
int available_cores();

struct PoolSize {
    int jobs = 1;
    int threads = 1;
};

// Runs at once and threads per run for `todo` scenarios on `cores` cores;
// a zero asks for a choice that fills the cores without oversubscribing
// them. Given values are kept.
PoolSize plan_pool(int cores, std::size_t todo, int jobs, int threads);

// Runs the scenarios, `jobs` at a time, reporting to `progress`. SIGINT,
// SIGTERM or SIGHUP stops it: the signal is passed on to the runs, which
// are waited for, and returned (0 when none came). Should anything fail,
// the runs under way are stopped before the failure goes on up. With
// `warm`, each run starts from the nearest scenario finished when it
// starts, and each that finishes with results is told to it.
int run_pool(const std::vector<const Scenario*>& todo, const RunSetup& setup, int jobs,
             Progress& progress, WarmStarts* warm = nullptr);

} // namespace olgui::sweep
