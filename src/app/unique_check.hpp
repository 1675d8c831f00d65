// --check-unique: whether a run to a tolerance found the only fixed point
// of the discretised model, or one of several. The economy is solved again
// from a spread of starts with both updates, and every distinct fixed
// point found is reported.
#pragma once

#include "app/cli.hpp"
#include "solve/steady_state.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace olgui {

// What the guesses imply at the iteration a solve ended on.
struct Point {
    double knew = 0, nnew = 0, lnew = 0, taunew = 0, wmin = 0;
};

// One solve of the check: how it was made and where it ended.
struct Trial {
    Update update = Update::damped;
    double scale = 1; // of the start capital
    bool this_run = false;
    bool converged = false;
    double gap = 0; // of the iteration it ended on
    Point point;
};

// The trials that met the tolerance, grouped by the fixed point they
// found: two points are one when every value agrees to `separation`,
// relative to the larger.
std::vector<std::vector<Trial>> distinct_points(const std::vector<Trial>& trials,
                                                double separation);

// The check's last line: how many fixed points the trials that met the
// tolerance found, and, when they found one, how many met it.
std::string unique_verdict(const std::vector<std::vector<Trial>>& points,
                           const std::vector<Trial>& trials);

// Where the trial that ended in state s stands.
Trial trial_of(const SteadyState& s, const RunOutcome& outcome, double scale);

// Solves the command line's economy again from the start guesses of `done`
// (the built-in ones or those of --start) with their capital scaled by 0.5,
// 1 and 2, with either update (all but the run already made, which is
// `done`); only the capital differs between the starts. Reports every fixed
// point on `err`. Returns true when there is more than one.
bool check_unique(const CommandLine& cl, const SteadyState& done, const RunOutcome& outcome,
                  std::ostream& err);

} // namespace olgui
