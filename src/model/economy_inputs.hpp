// An economy's inputs in memory, as the solvers take them: the parameters
// with every key's value and where it came from, the raw profile, and the
// texts both were read from, which identify the inputs and which a change
// of a key is read again from.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/parameters.hpp"
#include "model/sizes.hpp"

#include <array>
#include <string>

namespace olgui {

struct EconomyInputs {
    Parameters par;
    ParameterSet parameters_read; // its file names the parameter text in messages
    std::array<float, nw> raw_profile{};
    std::string profile_file = "germanprod.txt"; // names the profile in messages
    // The texts as read, a byte-order mark and all.
    std::string parameter_text, profile_text;
};

} // namespace olgui
