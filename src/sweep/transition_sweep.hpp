// A sweep of transitions (olgui sweep --transition BASE): every scenario
// folder is the reform of a transition from BASE, whose steady state is
// solved once, in OUT/base, and shared by every transition as the start of
// its base's solve.
#pragma once

#include "sweep/runner.hpp"
#include "sweep/sweep_command.hpp"

#include <ostream>
#include <string>

namespace olgui::sweep {

// Turns the scenarios of `plan` into transitions from the folder
// `options.transition` (after -C): reads BASE's inputs into plan.base, and
// gives each scenario its base, its fingerprint (both folders' inputs, the
// words passed on and the build), its options and, when its economy is not
// BASE's, the reason its transition is refused. Throws InputError.
void plan_transitions(Plan& plan, const SweepOptions& options);

// The words passed on as one line, for the status and the messages.
std::string transition_options_text(const std::vector<std::string>& words);

// BASE's steady state in OUT/base, solved unless it has finished for these
// inputs, with the folder's lock held (tasks of a Slurm array wait on it
// for the one that solves it). Returns the signal that stopped it, or 0;
// `problem` is set when it has not finished, and names why.
int solve_base(const Plan& plan, const RunSetup& setup, std::ostream& err, bool err_is_terminal,
               std::string& problem);

// The lines of the refused scenarios, before anything runs.
void note_refusals(const Plan& plan, Progress& progress);

} // namespace olgui::sweep
