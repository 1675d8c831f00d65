/*
 * Reuses run() with the report name emptied and a console without a stream.
 */
#include "app/quiet_solve.hpp"

namespace olgui {

RunOutcome solve_quietly(SteadyState& s, RunOptions options, std::ostream& notices) {
    options.report_file.clear();
    Console quiet(nullptr);
    return run(s, options, quiet, notices);
}

} // namespace olgui
