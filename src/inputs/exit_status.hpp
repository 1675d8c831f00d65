// What the exit status of a run says, for its callers: a shell, a sweep,
// a batch system.
#pragma once

namespace olgui {

enum ExitStatus : int {
    exit_done = 0,             // all iterations made, or the tolerance met
    exit_stopped = 1,          // the equilibrium became undefined, or a file could not be written
    exit_bad_input = 2,        // a bad option or input: nothing was computed
    exit_tolerance_missed = 3, // a run to a tolerance ended on its best iteration without it,
                               // or --check-unique found more than one fixed point
};

} // namespace olgui
