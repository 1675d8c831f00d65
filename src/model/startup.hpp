// Reading the inputs of a run once, into the parameters, and the profile.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/parameters.hpp"
#include "model/run_inputs.hpp"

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
// 1, from that copy in their fixed order, into `p`, and the keys with
// their sources into `read`; the notices of missing keys go to `notices`,
// then one line for each slip and each value out of its usual range.
// Throws InputError for a file that is there but cannot be read, after
// the notices for a file that is not there, and for a value for which the
// model is undefined (a grid of fewer than two points, say). Returns how
// many notices and warnings there were. `bytes`, when given, receives the
// file's contents as read (empty for a file not there).
int read_parameters(Parameters& p, ParameterSet& read, const ParameterRequest& request,
                    std::ostream& notices, std::string* bytes = nullptr);

// A warning about the inputs on `out`, one line; under --strict (`strict`)
// it is written as the error it then is.
void warn(std::ostream& out, bool strict, const std::string& message);

// The raw profile into `raw`, with a warning on `notices` when its numbers
// look written with decimal commas; returns the number of warnings (0 or
// 1). `bytes`, when given, receives the file's contents as read.
int read_profile_file(std::array<float, nw>& raw, const std::string& file, bool strict,
                      std::ostream& notices, std::string* bytes = nullptr);

} // namespace olgui
