// Carries out a parsed command line: the run in its directory, with its
// console, status line and results document, and the exit status.
#pragma once

#include "app/cli.hpp"
#include "driver/run.hpp"

#include <cstdio>
#include <ostream>

namespace olgui {

// Progress lines go to out, messages and the status line to err. Returns
// 0 when all iterations are done, 1 when the run stopped, 2 on bad input,
// 3 when a run to a tolerance did not meet it.
int run_model(const CommandLine& cl, std::FILE* out, std::ostream& err, bool err_is_terminal);

// The run that the command line asks for, without its progress and its
// outputs. With --json, the run's fingerprint is taken from the bytes of
// the inputs as the run reads them. Throws InputError for a bad --set.
RunOptions run_options(const CommandLine& cl);

} // namespace olgui
