/*
 * Stores the time elapsed since m.time0 in m.runtime and prints it as a single console line.
 */
#include "household/progress.hpp"

#include "toolbox/console_line.hpp"
#include "toolbox/utilities.hpp"

namespace olgui {

void print_runtime(ModelState& m, Console& console) {
    if (SECNDS(0.0f) < m.time0) return;
    float elapsed = SECNDS(0.0f) - m.time0;
    ELAPSEDTIME(elapsed, m.runtime);
    console.line(console_line("Runtime: ", m.runtime));
}

} // namespace olgui
