// How a run meets the signals that end it or that a failed write raises.
#pragma once

namespace olgui {

// SIGINT, SIGTERM and SIGHUP remove the temporary file being written and
// then end the program by the same signal, as before (the shell's 130,
// 143, 129). SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a
// file size limit is a write error with its message and exit status 1.
void handle_run_signals();

} // namespace olgui
