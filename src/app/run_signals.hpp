// How a run meets the signals that end it or that a failed write raises.
#pragma once

namespace olgui {

// SIGINT, SIGTERM and SIGHUP remove the temporary file being written and
// then end the program by the same signal, as before (the shell's 130,
// 143, 129). SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a
// file size limit is a write error with its message and exit status 1.
void handle_run_signals();

// From hold_run_signals to release_run_signals, one of those signals waits:
// the report and the results document of an iteration are written between
// the two, and a run stopped there then ends with both of that iteration,
// not one of each. Released, a signal that came ends the program at once;
// a second one while they are held ends it without waiting.
void hold_run_signals() noexcept;
void release_run_signals() noexcept;

} // namespace olgui
