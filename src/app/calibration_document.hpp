// calibration.json: what a calibration looked for, every evaluation it
// made, how it ended and the final run's fit; docs/results-json.md
// describes its keys.
#pragma once

#include "solve/calibration.hpp"
#include "toolbox/digest.hpp"

#include <string>
#include <vector>

namespace olgui {

constexpr int calibration_format_version = 1;

struct CalibrationRecord {
    const CalibrationOptions& options;
    const CalibrationSummary& summary;
    // The steady state at the closest point, solved again in OUT from the
    // built-in start values, as `olgui --tol` there solves it.
    const Evaluation& final_run;
    bool met = false;  // the final run meets every target
    std::string input; // the input folder
    std::vector<std::string> command_line;
    // The files written before the document, which it closes; none from
    // Python, which writes no folder.
    std::vector<FileDigest> files = {};
};

std::string calibration_text(const CalibrationRecord& r, double seconds);

} // namespace olgui
