// olgui.Economy's compiled part: the inputs of a scenario as read, with
// the changes asked for in Python as --set would make them.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/parameters.hpp"
#include "model/sizes.hpp"

#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <vector>

namespace olgui::python {

struct EconomyInputs {
    std::string parameter_file, profile_file; // absolute paths
    std::vector<std::string> sets;            // KEY=VALUE, as --set takes them, in order
    Parameters par;
    ParameterSet read;
    std::array<float, nw> raw_profile{};
    std::string notices; // the lines the command line would write on standard error
};

// Reads the folder's two files with `sets` applied. Throws InputError with
// the command line's message.
EconomyInputs read_inputs(const std::string& folder, const std::vector<std::string>& sets);

void bind_economy(pybind11::module_& m);

} // namespace olgui::python
