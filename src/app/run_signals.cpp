#include "app/run_signals.hpp"

#include "toolbox/replace_file.hpp"

#include <csignal>

namespace olgui {

namespace {

// Async-signal-safe only: the handler is reset to the default by
// SA_RESETHAND, and the signal, blocked while it runs, ends the program
// as soon as the handler returns.
void end_cleanly(int sig) {
    remove_pending_temporaries();
    ::raise(sig);
}

} // namespace

void handle_run_signals() {
    struct sigaction ends {};
    ends.sa_handler = end_cleanly;
    ends.sa_flags = SA_RESETHAND;
    sigemptyset(&ends.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started the run (nohup) stays ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &ends, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace olgui
