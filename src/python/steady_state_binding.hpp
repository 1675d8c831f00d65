// olgui.Economy.solve's compiled part: the steady state solved as the
// command line solves it, with the interpreter released, and its results:
// the results document, the report, the arrays as views.
#pragma once

#include "python/economy_binding.hpp"
#include "solve/steady_state.hpp"

#include <pybind11/pybind11.h>

#include <string>

namespace olgui::python {

struct SolvedSteadyState {
    SteadyState s;
    RunOutcome outcome;
    double seconds = 0;  // of the solve
    std::string report;  // the text of fa1a.txt of the iteration reported
    std::string verdict; // why it did not converge; empty when it did
    std::string warning; // about the results (the top of the asset grid), or empty
};

void bind_steady_state(pybind11::module_& m);

} // namespace olgui::python
