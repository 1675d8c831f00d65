// Carries out olgui calibrate: the search, its progress on standard
// error, the calibrated folder OUT with the final run's report and
// results, calibration.json, the fit table on standard output, and the
// exit status.
#pragma once

#include "app/calibration_document.hpp"
#include "app/cli.hpp"
#include "solve/calibration.hpp"
#include "solve/steady_state.hpp"

#include <cstdio>
#include <ostream>

namespace olgui {

// 0 when every target is met, 1 when a solve stopped, 2 on bad input, 3
// when a target is not met (OUT then holds the closest point).
int run_calibrate_command(const CommandLine& cl, std::FILE* out, std::ostream& err);

// The calibration the command line asks for. Throws InputError for a
// --free or --target that does not read.
CalibrationOptions calibration_options(const CommandLine& cl);

// How the final run `s`, the steady state at the closest point solved from
// the built-in start values, fits the targets.
FinalRun final_fit(const CalibrationOptions& o, const SteadyState& s, const RunOutcome& outcome,
                   double seconds);

// Whether the final run meets every target.
bool final_meets(const CalibrationOptions& o, const FinalRun& f);

// A search that met the targets whose final run does not (`met` false)
// ends as not reproduced, with the finding that says why.
void settle_end(CalibrationSummary& summary, const FinalRun& f, bool met);

} // namespace olgui
