#include "app/run_signals.hpp"

#include "toolbox/replace_file.hpp"
#include "toolbox/scratch_folder.hpp"

#include <atomic>
#include <csignal>

namespace olgui {

namespace {

// A handler reaches nothing but static storage: whether the signals are
// held, and the one that came meanwhile.
std::atomic<bool> held{false};
std::atomic<int> waiting{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Async-signal-safe only: the handler is reset to the default by
// SA_RESETHAND, and the signal, blocked while it runs, ends the program
// as soon as the handler returns.
void end_cleanly(int sig) {
    if (held.load()) {
        waiting.store(sig);
        return;
    }
    remove_pending_temporaries();
    ::raise(sig);
}

void end_without_scratch(int sig) {
    remove_scratch_folders();
    ::raise(sig);
}

// A signal ignored by whoever started the program (nohup) stays ignored.
void install(int sig, const struct sigaction& action) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    sigaction(sig, &action, nullptr);
}

} // namespace

void handle_scratch_signals() {
    struct sigaction ends {};
    ends.sa_handler = end_without_scratch;
    ends.sa_flags = SA_RESETHAND;
    sigemptyset(&ends.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                          SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF})
        install(sig, ends);
}

void handle_run_signals() {
    struct sigaction ends {};
    ends.sa_handler = end_cleanly;
    ends.sa_flags = SA_RESETHAND;
    sigemptyset(&ends.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) install(sig, ends);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void hold_run_signals() noexcept {
    held.store(true);
}

void release_run_signals() noexcept {
    held.store(false);
    if (const int sig = waiting.exchange(0); sig != 0) {
        remove_pending_temporaries();
        ::raise(sig); // its handler was reset when it came
    }
}

} // namespace olgui
