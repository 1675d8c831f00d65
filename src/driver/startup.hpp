#pragma once

#include "driver/model_state.hpp"

#include <ostream>
#include <string>

namespace olgui {

// Reads the 16 keys, and the 5 more of scenarios above 1, in their fixed
// order; notices of missing keys go to `notices`. Then rejects grids of
// fewer than two points.
void read_parameters(ModelState& m, const std::string& file, std::ostream& notices);

// The start-up after the parameters: constants, arrays, calibration data,
// the start time, grids and starting values.
void start_up(ModelState& m, const std::string& profile_file);

} // namespace olgui
