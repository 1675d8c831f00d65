#pragma once

#include "driver/model_state.hpp"
#include "driver/profile_reader.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace olgui {

struct ParameterRequest {
    std::string file = "Parameter.txt";
    std::vector<Override> overrides; // --set, in the order given
    bool strict = false;             // warnings are errors, and written as such
    // Runs after each key is read; tests change the file there.
    std::function<void(std::string_view key)> after_key;
};

// Reads the file once and the 16 keys, and the 5 more of scenarios above
// 1, from that copy in their fixed order; the notices of missing keys go
// to `notices`, then one line for each slip and each value out of its
// usual range. Throws InputError for a file that is there but cannot be
// read, after the notices for a file that is not there, and for a value
// for which the model is undefined (a grid of fewer than two points, say).
// Returns how many notices and warnings there were. `bytes`, when given,
// receives the file's contents as read (empty for a file not there).
int read_parameters(ModelState& m, const ParameterRequest& request, std::ostream& notices,
                    std::string* bytes = nullptr);
void read_parameters(ModelState& m, const std::string& file, std::ostream& notices);

// The raw profile and, with a warning on `notices` when its numbers look
// written with decimal commas; returns the number of warnings (0 or 1).
// `bytes`, when given, receives the file's contents as read.
int read_profile_file(ModelState& m, const std::string& file, bool strict, std::ostream& notices,
                      std::string* bytes = nullptr);

// The start-up after the inputs are read: constants, arrays, calibration
// data, the start time, grids and starting values.
void start_up(ModelState& m, const std::string& profile_file);

} // namespace olgui
