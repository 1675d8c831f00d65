// Carries out olgui transition: the two steady states and the path, the
// progress on standard output (or a status line on standard error), the
// documents in OUT after every path iteration, and the exit status.
#pragma once

#include "app/cli.hpp"

#include <cstdio>
#include <ostream>

namespace olgui {

// 0 when the path converged, 1 when it stopped, 2 on bad input, 3 when the
// tolerance was not met.
int run_transition_command(const CommandLine& cl, std::FILE* out, std::ostream& err,
                           bool err_is_terminal);

} // namespace olgui
