// The inputs of a run as it read them, for its results document: every key
// with where its value came from, the raw profile, the command line, what
// identifies the inputs and how the run looks for its fixed point.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/sizes.hpp"
#include "model/solve_method.hpp"

#include <array>
#include <string>
#include <vector>

namespace olgui {

struct RunInputs {
    ParameterSet parameters_read;
    std::array<float, nw> raw_profile{};
    std::vector<std::string> command_line;
    // As the caller computed it from the bytes the run read; empty: none.
    std::string fingerprint;
    SolveMethod method;
};

} // namespace olgui
