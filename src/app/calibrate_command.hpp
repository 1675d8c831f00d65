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

// The calibration the command line asks for.
CalibrationOptions calibration_options(const CommandLine& cl);

} // namespace olgui
