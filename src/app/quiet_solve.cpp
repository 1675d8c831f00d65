#include "app/quiet_solve.hpp"

#include "app/model_steps.hpp"

namespace olgui {

RunOutcome solve_quietly(ModelState& m, const RunOptions& options, std::ostream& notices) {
    IterationSteps steps = model_steps();
    steps.report = [](ModelState&) {};
    Console quiet(nullptr);
    return run(m, options, steps, quiet, notices);
}

} // namespace olgui
