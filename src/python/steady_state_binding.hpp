// olgui.Economy.solve's compiled part: the steady state solved as the
// command line solves it, with the interpreter released, and its results:
// the results document, the report, the arrays as views.
#pragma once

#include "python/economy_binding.hpp"
#include "solve/steady_state.hpp"

#include <pybind11/pybind11.h>

#include <memory>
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

// What a progress callable is told: an iteration of a steady state
// ("iteration"), a steady state of a transition done ("base", "reform"), a
// path iteration ("path").
struct Step {
    std::string what;
    int32_t iteration = 0;
    int32_t planned = 0; // the count, or with a tolerance the most allowed
    double gap = 0;
    double knew = 0; // the capital the step found
    double seconds = 0;
};

// A solved steady state with its report, verdict and warning made.
std::shared_ptr<SolvedSteadyState> finished(SteadyState&& s, const RunOutcome& outcome,
                                            double seconds);

// The command line's message of a parse error, without the program's name
// and the pointer to --help, which a Python caller has no use for.
std::string parse_message(std::string error);

void bind_steady_state(pybind11::module_& m);

} // namespace olgui::python
