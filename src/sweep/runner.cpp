/*
 * Runs scenarios as child processes, each in its own process group, and writes how each ended into
 * its folder. run_one and run_pool work alike: they block the signals, start a run with start_run,
 * enter its pid in Runs, then alternate between reaping and waiting up to a second for a signal
 * until no run is left. record_run turns what waitpid gave into a Status. A stop signal is
 * forwarded to the groups and the loop goes on until they are reaped; run_one then ends the
 * program by that signal, while run_pool returns it.
 */
#include "sweep/runner.hpp"

#include "inputs/exit_status.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/text_file.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

// SIGCHLD and the signals that stop a sweep stay blocked while runs go on,
// and are taken one at a time by sigtimedwait: a run that ends between the
// reaping and the wait is not missed, and a stop is handled in the loop,
// not in a handler.
struct BlockedSignals {
    sigset_t set, old;
    BlockedSignals() {
        sigemptyset(&set);
        for (const int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
        // A forked child inherits this mask and keeps it through exec, which is why start_run
        // clears it in the child.
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~BlockedSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

    // The signal that came within a second, or 0.
    int wait_a_second() const {
        const timespec second{1, 0};
        const int sig = sigtimedwait(&set, nullptr, &second);
        // A timeout and an interrupted wait both give -1, and so 0 here; the callers' loops simply
        // go round again.
        return sig > 0 ? sig : 0;
    }
};

// The runs under way. Whatever ends the pool, an error included, they are
// stopped and waited for first: no run outlives its sweep.
class Runs {
  public:
    // Runs is declared after BlockedSignals by its users, so it is destroyed first and the signals
    // are still blocked while it waits. Nothing is recorded for the runs it stops.
    ~Runs() {
        if (running.empty()) return;
        forward(SIGTERM);
        while (!running.empty()) reap_or_kill(nullptr);
    }

    void forward(int sig) {
        // A negative pid addresses the whole process group, so processes the run started in its
        // group get the signal too.
        for (const auto& run : running) ::kill(-run.first, sig);
        // Only the first signal starts the clock; a later one does not put off the kill.
        if (!stopping_since) stopping_since = std::chrono::steady_clock::now();
    }

    // Reaps the runs that ended, recording each when `record` is given. A
    // run that has not ended ten seconds after it was told to stop is killed.
    using Record = std::function<void(const Scenario&, int)>;
    bool reap_or_kill(const Record* record) {
        bool reaped = false;
        int wait_status = 0;
        pid_t pid;
        // Several children that end close together may leave a single pending SIGCHLD, so one call
        // reaps all that have ended instead of one per signal.
        while ((pid = ::waitpid(-1, &wait_status, WNOHANG)) > 0) {
            const auto it = running.find(pid);
            if (it == running.end()) continue;
            const Scenario* s = it->second;
            // The entry goes before the record is made: should recording throw, the destructor
            // must not wait for a pid that is already reaped. The scenario's pointer is taken
            // first, as erasing invalidates the iterator.
            running.erase(it);
            reaped = true;
            if (record) (*record)(*s, wait_status);
        }
        if (!reaped && record == nullptr && !running.empty()) {
            // In the destructor: no signal to wait for, a short sleep instead.
            const timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
        // Checked at every call, so the caller has to keep calling while runs are left. The killed
        // runs stay in the map until waitpid returns them.
        if (stopping_since &&
            std::chrono::steady_clock::now() - *stopping_since > std::chrono::seconds(10))
            for (const auto& run : running) ::kill(-run.first, SIGKILL);
        return reaped;
    }

    std::map<pid_t, const Scenario*> running;
    std::optional<std::chrono::steady_clock::time_point> stopping_since;
};

Status status_of(const Scenario& s, int exit_status, std::string message, long pid = 0) {
    return {s.fingerprint, exit_status, std::move(message), pid, s.options};
}

// Keeps an earlier run's files from being taken for those of the run about to start. A file that
// is not there is no error.
void remove_outputs(const fs::path& dir) {
    std::error_code ec;
    for (const char* name : {files::status, files::results, files::report, files::errors})
        fs::remove(dir / name, ec);
    for (const char* name : {files::transition_document, files::paths})
        fs::remove(dir / files::transition / name, ec);
}

} // namespace

// For "olgui: bad key" followed by "Aborted" the result is "bad key"; for "Aborted" alone it is
// "Aborted", and for empty text it is empty.
std::string failure_message(std::string_view errors) {
    std::string_view own, last;
    std::size_t pos = 0;
    while (pos < errors.size()) {
        std::size_t end = errors.find('\n', pos);
        if (end == std::string_view::npos) end = errors.size();
        std::string_view line = errors.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        last = line;
        // The prefix is 7 characters long. A later line of this kind replaces an earlier one.
        if (line.rfind("olgui: ", 0) == 0) own = line.substr(7);
    }
    return std::string(own.empty() ? last : own);
}

std::vector<std::string> run_words(const Scenario& s, const RunSetup& setup,
                                   const std::string& start) {
    const std::string threads = std::to_string(setup.threads);
    // A transition takes its start from the base's results, so `start` is not used for it.
    if (!s.transition_base.empty()) {
        std::vector<std::string> words = {"transition",
                                          s.transition_base.string(),
                                          s.dir.string(),
                                          "-o",
                                          (s.dir / files::transition).string(),
                                          "--quiet",
                                          "--threads",
                                          threads,
                                          "--base-start",
                                          (s.transition_base / files::results).string()};
        words.insert(words.end(), setup.transition_words.begin(), setup.transition_words.end());
        return words;
    }
    std::vector<std::string> words = {"-C", s.dir.string(), "--quiet", "--threads", threads};
    for (const std::string& word : run_arguments(setup.choice)) words.push_back(word);
    words.insert(words.end(), {"--json", files::results});
    if (!start.empty()) words.insert(words.end(), {"--start", start});
    return words;
}

pid_t start_run(const Scenario& s, const RunSetup& setup, std::string& problem,
                const std::string& start) {
    remove_outputs(s.dir);
    const std::string errors = (s.dir / files::errors).string();
    const std::vector<std::string> words = run_words(s, setup, start);
    // argv only points into `words` and setup.olgui, so both must stay unchanged until exec. It is
    // built before the fork, with the message below, because the child must not allocate memory.
    std::vector<const char*> argv = {setup.olgui.c_str()};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const std::string cannot_start = "olgui: cannot start " + setup.olgui + "\n";

    // Close-on-exec does not carry over to the copies dup2 makes, so the run keeps descriptors 0,
    // 1 and 2 while these originals vanish at exec.
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int err_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (null_fd < 0 || err_fd < 0) {
        problem = "cannot write " + errors + ": " + std::strerror(errno);
        if (null_fd >= 0) ::close(null_fd);
        if (err_fd >= 0) ::close(err_fd);
        return -1;
    }
    // Taken before the fork, for the child to compare with its own parent later.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec. The run gets
        // a process group of its own, which the sweep signals as a whole;
        // a signal at the terminal reaches the sweep alone, which passes it on.
        ::setpgid(0, 0);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(err_fd, 2);
        // Without an empty mask the run would start with SIGTERM and SIGINT blocked, and a
        // forwarded stop would stay pending until the SIGKILL.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A sweep killed outright (SIGKILL) cannot pass a signal on: the
        // run then gets SIGTERM from the kernel, even if the sweep died
        // before this line.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the sweep is already gone, the child has another parent and no death signal will
        // come, so it ends here with 128 + 15 = 143.
        if (::getppid() != parent) ::_exit(128 + SIGTERM);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        // Reached only when exec failed. Descriptor 2 is the run's error file by now, so
        // failure_message finds this line there and it becomes the message of the status, with
        // exit status 127.
        [[maybe_unused]] const ssize_t n = ::write(2, cannot_start.data(), cannot_start.size());
        ::_exit(127);
    }
    // Saved at once, since setpgid and close may change errno.
    const int fork_error = errno;
    if (pid > 0) ::setpgid(pid, pid); // either side may be first
    ::close(null_fd);
    ::close(err_fd);
    if (pid < 0) problem = std::string("cannot start a process: ") + std::strerror(fork_error);
    return pid;
}

// Expects a run that has been reaped, since it reads the error file and the documents as final.
// The pid in the status goes back to 0.
Status record_run(const Scenario& s, int wait_status) {
    Status status = status_of(s, -1, "");
    if (WIFEXITED(wait_status)) {
        status.exit_status = WEXITSTATUS(wait_status);
        if (status.exit_status != 0)
            status.message = failure_message(read_text_file((s.dir / files::errors).string()).text);
    } else {
        const int sig = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
        // A run killed by SIGKILL, signal 9, gets 137.
        status.exit_status = 128 + sig;
        status.message = "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    // The document of a transition holds no fingerprint: its digest, taken
    // once the run has ended, tells it from one another run left later.
    if (!s.transition_base.empty() &&
        (status.exit_status == exit_done || status.exit_status == exit_tolerance_missed)) {
        const FileText doc =
            read_text_file((s.dir / files::transition / files::transition_document).string());
        // If the document cannot be read, the digest stays empty and write_status leaves the field
        // out.
        if (doc.status == FileStatus::ok) status.document = digest_of(doc.text);
    }
    write_status(s.dir, status);
    return status;
}

Status run_one(const Scenario& s, const RunSetup& setup) {
    const BlockedSignals signals;
    Runs runs;
    std::string problem;
    const pid_t pid = start_run(s, setup, problem);
    if (pid < 0) {
        // Uses the same 127 as a run whose exec failed, so both kinds of failed start look alike
        // in the status.
        const Status status = status_of(s, 127, problem);
        write_status(s.dir, status);
        return status;
    }
    // Entered before the status is written: if that write throws, the destructor of Runs still
    // stops the run and waits for it.
    runs.running.emplace(pid, &s);
    write_status(s.dir, status_of(s, -1, "running", pid));
    Status status;
    int stop = 0;
    const Runs::Record record = [&](const Scenario& done, int wait_status) {
        status = record_run(done, wait_status);
    };
    while (!runs.running.empty()) {
        // After a reap the loop condition is tested again before waiting, so the end of the last
        // run is not followed by an idle second.
        if (runs.reap_or_kill(&record)) continue;
        if (const int sig = signals.wait_a_second(); sig != 0 && sig != SIGCHLD) {
            stop = sig;
            runs.forward(sig);
        }
    }
    // This does not return and runs no destructors, which is fine at this point: the run is reaped
    // and its status written.
    if (stop != 0) end_by_signal(stop);
    return status;
}

void end_by_signal(int sig) {
    // The signal needs its default action and must be unblocked, because run_one still holds it
    // blocked; raised while blocked, it would only stay pending. The _exit covers a signal whose
    // default action does not end the process.
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

int available_cores() {
    cpu_set_t set;
    // The affinity mask counts the cores this process is allowed, which may be fewer than the
    // machine has. The fallback may report 0, hence the lower bound of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

PoolSize plan_pool(int cores, std::size_t todo, int jobs, int threads) {
    cores = std::max(cores, 1);
    // The runs that can be under way at once without sharing cores, at least 1 even with nothing
    // to do, so the divisions below are by no zero.
    const int runs = static_cast<int>(std::clamp<std::size_t>(todo, 1, cores));
    PoolSize size;
    if (jobs > 0 && threads > 0) {
        size = {jobs, threads};
    } else if (jobs > 0) {
        // With 16 cores, 2 scenarios and 8 jobs, only 2 runs can ever be under way, so each gets 8
        // threads rather than 2.
        size = {jobs, std::max(1, cores / std::min(jobs, runs))};
    } else if (threads > 0) {
        // With 16 cores, 6 scenarios and 4 threads this gives 4 jobs; with 32 threads the quotient
        // is 0 and is raised to 1.
        size = {std::clamp(cores / threads, 1, runs), threads};
    } else {
        // With 16 cores and 6 scenarios this gives 6 jobs of 2 threads; the division rounds down,
        // leaving 4 cores idle.
        size = {runs, cores / runs};
    }
    return size;
}

// `jobs` must be at least 1, as plan_pool gives it; otherwise no run is started and the loop does
// not end.
int run_pool(const std::vector<const Scenario*>& todo, const RunSetup& setup, int jobs,
             Progress& progress, WarmStarts* warm) {
    const BlockedSignals signals;
    Runs runs;
    int stop = 0;
    const Runs::Record record = [&](const Scenario& s, int wait_status) {
        const Status status = record_run(s, wait_status);
        // Told only after record_run, and before the loop fills the free place, so the next run
        // can already start from these results.
        if (warm != nullptr &&
            (status.exit_status == exit_done || status.exit_status == exit_tolerance_missed))
            warm->finished(s);
        progress.ended(s.name, status.exit_status, status.message);
    };
    std::size_t next = 0;
    // After a stop, scenarios not yet started are left untouched, and the loop lasts only until
    // the runs under way are reaped.
    while ((stop == 0 && next < todo.size()) || !runs.running.empty()) {
        while (stop == 0 && runs.running.size() < static_cast<std::size_t>(jobs) &&
               next < todo.size()) {
            const Scenario* s = todo[next++];
            std::string problem;
            const pid_t pid =
                start_run(*s, setup, problem, warm != nullptr ? warm->start_for(*s) : "");
            // Called even when the start failed, because ended() takes one off the running count.
            progress.started();
            if (pid < 0) {
                write_status(s->dir, status_of(*s, 127, problem));
                progress.ended(s->name, 127, problem);
                continue;
            }
            runs.running.emplace(pid, s);
            write_status(s->dir, status_of(*s, -1, "running", pid));
        }
        // A reap goes back to fill the free places before any wait. When every start failed there
        // is nothing to wait for either.
        if (runs.reap_or_kill(&record) || runs.running.empty()) continue;
        const int sig = signals.wait_a_second();
        // Only the first stop is forwarded and returned; later ones are taken and dropped. The
        // ten-second limit still holds, as reap_or_kill is called on each turn.
        if (sig != 0 && sig != SIGCHLD && stop == 0) {
            stop = sig;
            progress.note("olgui sweep: " + std::string(strsignal(sig)) + ": stopping " +
                          std::to_string(runs.running.size()) + " runs");
            runs.forward(sig);
        }
        progress.tick();
    }
    return stop;
}

} // namespace olgui::sweep
