// Reading the inputs of an economy once, into the parameters and the
// profile, from its files or from texts in memory, and changing keys of
// inputs already read as --set changes them.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/economy_inputs.hpp"
#include "model/parameters.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace olgui {

struct InputRequest {
    std::string parameter_file = "Parameter.txt";
    std::string profile_file = "germanprod.txt";
    std::vector<Override> overrides; // --set, in the order given
    bool strict = false;             // warnings are errors, and written as such
    // Without a parameter file, the notice of every key before the one
    // line that says so, as a run has always written them; false: that
    // line alone, as the commands other than the run write it.
    bool key_notices_without_file = true;
    // Runs after each key is read; tests change the file there.
    std::function<void(std::string_view key)> after_key;
};

// Reads the parameter file once and the 16 keys, and the 5 more of
// scenarios above 1, from that copy in their fixed order, then the
// profile; the notices of missing keys go to `notices`, then one line for
// each slip and each value out of its usual range, then the warning about
// the profile. Throws InputError for a file that is there but cannot be
// read, after the notices for a parameter file that is not there, for a
// value for which the model is undefined (a grid of fewer than two points,
// say), for a profile that cannot be used, and with `strict` after any
// notice or warning.
EconomyInputs read_economy(const InputRequest& request, std::ostream& notices);

// A warning about the inputs found once they are read, one line on
// `notices`; under request.strict it is written as an error, and the
// InputError of --strict follows.
void warn_about_inputs(const InputRequest& request, const std::string& message,
                       std::ostream& notices);

// The same from the two texts, named in the messages as the request's files.
EconomyInputs economy_from_texts(std::string parameter_text, std::string profile_text,
                                 const InputRequest& request, std::ostream& notices);

// `inputs` with `changes` made as --set makes them, after the overrides it
// has: read again from its parameter text, with the same checks, notices
// and messages.
EconomyInputs with_changes(const EconomyInputs& inputs, const std::vector<Override>& changes,
                           std::ostream& notices, bool strict = false);

// The same for numbers: key j takes values[j], written so that it reads
// back to the very same double.
EconomyInputs with_values(const EconomyInputs& inputs, const std::vector<std::string>& keys,
                          const std::vector<double>& values, std::ostream& notices);

// The parameters alone, as read_economy reads them, into `p` and the keys
// with their sources into `read`; returns how many notices and warnings
// there were.
int read_parameters(Parameters& p, ParameterSet& read, const InputRequest& request,
                    std::ostream& notices);

} // namespace olgui
