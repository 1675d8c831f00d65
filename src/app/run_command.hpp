// Carries out a parsed command line: the run in its directory, with its
// console, status line and results document, and the exit status.
#pragma once

#include "app/cli.hpp"
#include "solve/steady_state.hpp"

#include <cstdio>
#include <ostream>

namespace olgui {

// Progress lines go to out, messages and the status line to err. Returns
// 0 when all iterations are done, 1 when the run stopped, 2 on bad input,
// 3 when a run to a tolerance did not meet it or --check-unique found more
// than one fixed point.
int run_model(const CommandLine& cl, std::FILE* out, std::ostream& err, bool err_is_terminal);

// The run that the command line asks for, without its progress and its
// outputs, on `cl.threads` as given (main has capped them and said so).
// Throws InputError for a bad --set.
RunOptions run_options(const CommandLine& cl);

// What identifies the run's results, from the bytes of its inputs as the
// run read them and the options of `cl` that change the results.
std::string run_fingerprint(const CommandLine& cl, std::string_view parameters,
                            std::string_view profile);

// The message for grids whose arrays do not fit in memory, with the
// convergence record named when it is the cause.
std::string memory_message(const SteadyState& s);

// A warning about the results when many households sit at the top of the
// asset grid; empty otherwise.
std::string grid_end_warning(const SteadyState& s);

} // namespace olgui
