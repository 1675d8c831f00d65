// Carries out olgui sweep: reads the sweep file, writes the scenarios'
// folders, runs them (or writes the Slurm job, or runs one task) and
// writes the summary. The MPI program shares the steps.
#pragma once

#include "sweep/progress.hpp"
#include "sweep/scenario_dir.hpp"
#include "sweep/sweep_file.hpp"
#include "sweep/sweep_options.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace olgui::sweep {

struct Plan {
    Sweep sweep;
    std::filesystem::path sweep_file; // absolute
    std::filesystem::path out;        // absolute
    std::string profile;              // the text of germanprod.txt
    std::vector<Scenario> scenarios;
    // A sweep of transitions: BASE's steady state, in OUT/base, and its profile.
    std::optional<Scenario> base;
    std::string base_profile;
};

// Changes to -C, reads the sweep file and the base inputs and lays out the
// scenarios, writing nothing. Throws InputError.
Plan make_plan(const SweepRequest& cl);

// Writes the inputs of every scenario, with a line first when they are
// many and a warning for scenario folders the sweep no longer has. The
// output folder must be claimed and locked. Throws InputError.
void write_all_inputs(const Plan& plan, std::ostream& err, bool quiet);

// --strict: checks the inputs of every scenario as its run would, names on
// `err` those that would give a notice, a warning or an error, and throws
// InputError when there is one.
void check_all_inputs(const Plan& plan, std::ostream& err);

// The scenarios to run: all with force, else those not finished.
std::vector<const Scenario*> unfinished(const Plan& plan, bool force);

// Writes OUT/summary.csv before any run: the rows of what finished before,
// and the scenarios in `todo` as pending, so that a sweep killed outright
// leaves no summary of other values or of runs it was about to redo.
void write_start_summary(const Plan& plan, const std::vector<const Scenario*>& todo);

// The scenarios whose transitions are refused.
std::size_t refused_count(const Plan& plan);

// A sweep of transitions: the base's steady state, solved before any
// transition runs (unless nothing is to run) on all the sweep's cores, or
// its --threads. Returns 0 when it has finished, the signal that stopped
// it, or -1 when it failed, which has been said on `progress`.
int solve_base_before(const SweepRequest& cl, const Plan& plan, const std::string& olgui,
                      Progress& progress, std::ostream& err, bool err_is_terminal,
                      bool nothing_to_run);

// "2 of 6 scenarios to run", or that all finished before.
std::string to_run_text(std::size_t todo, std::size_t count);

// Writes OUT/summary.csv and, unless quiet, a closing line; returns the
// exit status: 1 when a scenario failed or has no results, else 3 when a
// run to a tolerance did not meet it, else 0.
// `durable` false skips the sync to disk, for a summary that must be out
// before the process is killed (mpirun allows a second).
int write_summary(const Plan& plan, Progress& progress, std::ostream& err, bool quiet,
                  bool durable = true);

// olgui's sweep command; olgui is the program binary the runs use.
int run_sweep(const SweepRequest& cl, const std::string& olgui, std::ostream& err,
              bool err_is_terminal);

} // namespace olgui::sweep
