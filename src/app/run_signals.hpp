// How a run meets the signals that end it or that a failed write raises.
#pragma once

namespace olgui {

// SIGINT, SIGTERM and SIGHUP remove the temporary file being written and
// then end the program by the same signal, as before (the shell's 130,
// 143, 129). SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a
// file size limit is a write error with its message and exit status 1.
void handle_run_signals();

// For a command whose files live only in scratch folders (compare
// --refine): every signal that ends a program by default and can be caught
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF) removes them, then ends the program
// by the same signal. One killed outright leaves its folder to the next.
void handle_scratch_signals();

// From hold_run_signals to release_run_signals, one of those signals waits:
// the report and the results document of an iteration are written between
// the two, and a run stopped there then ends with both of that iteration,
// not one of each. Released, a signal that came ends the program at once;
// a second one while they are held ends it without waiting.
void hold_run_signals() noexcept;
void release_run_signals() noexcept;

} // namespace olgui
