// olgui.Economy's compiled part: the inputs of a scenario read once, from
// a folder or from values given in Python, and changed as --set changes
// them.
#pragma once

#include "model/economy_inputs.hpp"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace olgui::python {

struct Economy {
    EconomyInputs inputs;
    std::vector<std::string> sets; // KEY=VALUE as --set takes them, in the order made
    std::string notices;           // what the command line would write on standard error
};

// The economy of a folder holding Parameter.txt and germanprod.txt, named
// as `olgui -C folder` names them. Throws InputError with its message.
Economy economy_of_folder(const std::string& folder);

// The economy of a parameter text and a profile text, the files' contents.
Economy economy_of_texts(std::string parameters, std::string profile);

// `e` with `sets` (KEY=VALUE) made after its own, as --set makes them.
Economy economy_with(const Economy& e, const std::vector<std::string>& sets);

void bind_economy(pybind11::module_& m);

} // namespace olgui::python
