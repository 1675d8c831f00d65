// What the report and the results document of a steady-state run read:
// the inputs, the grids, one iteration's results and the record of the
// whole run.
#pragma once

#include "model/convergence.hpp"
#include "model/grids.hpp"
#include "model/iteration_result.hpp"
#include "model/parameters.hpp"
#include "model/run_inputs.hpp"

namespace olgui {

struct RunView {
    const Parameters& par;
    const Grids& grid;
    const RunInputs& inputs;
    const IterationResult& it;       // the iteration reported
    const ConvergenceRecord& record; // of every iteration run
};

} // namespace olgui
