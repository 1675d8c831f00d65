/*
 * Turns each progress call of the solver into console text: the phase picks the block, and its
 * figures come from what begin() stored, besides the age and the parameters. begin() must run
 * before the first call of an iteration, or the blocks show the previous iteration's figures. The
 * elapsed time goes into a string the caller owns, which iterate() copies into its result.
 */
#include "solve/progress_lines.hpp"

#include "toolbox/console_line.hpp"
#include "toolbox/utilities.hpp"

#include <cmath>

namespace olgui {

// Left out while the clock reads less than the start time (after local
// midnight).
void ProgressLines::print_runtime() {
    // Returning here also leaves runtime_ as the last block set it.
    if (SECNDS(0.0f) < time0_) return;
    float elapsed = SECNDS(0.0f) - time0_;
    ELAPSEDTIME(elapsed, runtime_);
    console_.line(console_line("Runtime: ", runtime_));
}

void ProgressLines::reached(Phase phase, int32_t age) {
    const IterationShown& s = shown_;
    console_.stage(phase, s.q, age);
    switch (phase) {
    case Phase::retirees:
        console_.line(console_line("Compute Value Function of Retired"));
        console_.line(console_line("Iteration q:  ", s.q));
        console_.line(console_line("iteration i+t: ", age));
        console_.line(console_line("knew:   ", s.knew));
        // With output K^alp * N^(1-alp), capital over output reduces to (K/N)^(1-alp): knew 1.1,
        // nnew 0.2 and alp 0.5 give the root of 5.5, about 2.35.
        console_.line(console_line("capital output coefficient: ",
                                   std::pow(s.knew, 1 - p_.alp) / std::pow(s.nnew, 1 - p_.alp)));
        console_.line(console_line("r:   ", s.r));
        print_runtime();
        break;
    case Phase::workers:
        console_.line(console_line("Compute Value Function of the Worker"));
        console_.line(console_line("Iteration q:  ", s.q));
        console_.line(console_line("iteration t: ", age));
        console_.line(console_line("knew:   ", s.knew));
        console_.line(console_line("nnew:   ", s.nnew));
        // Labour here is nbar, the guess in use, not the nnew of the retirees' block, so the two
        // coefficients can differ within one iteration.
        console_.line(console_line("capital output coefficient: ",
                                   std::pow(s.knew, 1 - p_.alp) / std::pow(s.nbar, 1 - p_.alp)));
        console_.line(console_line("r:   ", s.r));
        console_.line(console_line("gtr:   ", s.gtr));
        console_.line(console_line("theta:   ", p_.theta));
        console_.line(console_line("scen: ", p_.scen));
        print_runtime();
        break;
    case Phase::distribution:
        console_.line(console_line("distribution in period: ", age));
        break;
    }
}

} // namespace olgui
