#include "sweep/runner.hpp"

#include "toolbox/text_file.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

struct BlockedSignal {
    sigset_t set, old;
    explicit BlockedSignal(int sig) {
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~BlockedSignal() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

void remove_outputs(const fs::path& dir) {
    std::error_code ec;
    for (const char* name : {files::status, files::results, files::report, files::errors})
        fs::remove(dir / name, ec);
}

} // namespace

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
        if (line.rfind("olgui: ", 0) == 0) own = line.substr(7);
    }
    return std::string(own.empty() ? last : own);
}

pid_t start_run(const Scenario& s, const RunSetup& setup, std::string& problem) {
    remove_outputs(s.dir);
    const std::string dir = s.dir.string();
    const std::string threads = std::to_string(setup.threads);
    const std::string iterations = std::to_string(setup.iterations);
    const std::string errors = (s.dir / files::errors).string();
    std::vector<const char*> argv = {setup.olgui.c_str(),
                                     "-C",
                                     dir.c_str(),
                                     "--quiet",
                                     "--threads",
                                     threads.c_str(),
                                     "--iterations",
                                     iterations.c_str(),
                                     "--json",
                                     files::results,
                                     nullptr};
    const std::string cannot_start = "olgui: cannot start " + setup.olgui + "\n";

    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int err_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (null_fd < 0 || err_fd < 0) {
        problem = "cannot write " + errors + ": " + std::strerror(errno);
        if (null_fd >= 0) ::close(null_fd);
        if (err_fd >= 0) ::close(err_fd);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(err_fd, 2);
        sigset_t chld;
        sigemptyset(&chld);
        sigaddset(&chld, SIGCHLD);
        sigprocmask(SIG_UNBLOCK, &chld, nullptr);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        [[maybe_unused]] const ssize_t n = ::write(2, cannot_start.data(), cannot_start.size());
        ::_exit(127);
    }
    const int fork_error = errno;
    ::close(null_fd);
    ::close(err_fd);
    if (pid < 0) problem = std::string("cannot start a process: ") + std::strerror(fork_error);
    return pid;
}

Status record_run(const Scenario& s, int wait_status) {
    Status status;
    status.fingerprint = s.fingerprint;
    if (WIFEXITED(wait_status)) {
        status.exit_status = WEXITSTATUS(wait_status);
        if (status.exit_status != 0)
            status.message = failure_message(read_text_file((s.dir / files::errors).string()).text);
    } else {
        const int sig = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
        status.exit_status = 128 + sig;
        status.message = "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
    }
    write_status(s.dir, status);
    return status;
}

Status run_one(const Scenario& s, const RunSetup& setup) {
    std::string problem;
    const pid_t pid = start_run(s, setup, problem);
    if (pid < 0) {
        const Status status{s.fingerprint, 127, problem};
        write_status(s.dir, status);
        return status;
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    return record_run(s, wait_status);
}

int available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

PoolSize plan_pool(int cores, std::size_t todo, int jobs, int threads) {
    cores = std::max(cores, 1);
    const int runs = static_cast<int>(std::clamp<std::size_t>(todo, 1, cores));
    PoolSize size;
    if (jobs > 0 && threads > 0) {
        size = {jobs, threads};
    } else if (jobs > 0) {
        size = {jobs, std::max(1, cores / std::min(jobs, runs))};
    } else if (threads > 0) {
        size = {std::clamp(cores / threads, 1, runs), threads};
    } else {
        size = {runs, cores / runs};
    }
    return size;
}

void run_pool(const std::vector<const Scenario*>& todo, const RunSetup& setup, int jobs,
              Progress& progress) {
    // SIGCHLD stays blocked so that a run ending between the reaping and the
    // wait is not missed: the wait then returns at once.
    const BlockedSignal chld(SIGCHLD);

    std::map<pid_t, const Scenario*> running;
    std::size_t next = 0;
    while (next < todo.size() || !running.empty()) {
        while (running.size() < static_cast<std::size_t>(jobs) && next < todo.size()) {
            const Scenario* s = todo[next++];
            std::string problem;
            const pid_t pid = start_run(*s, setup, problem);
            progress.started();
            if (pid < 0) {
                write_status(s->dir, {s->fingerprint, 127, problem});
                progress.ended(s->name, 127, problem);
                continue;
            }
            running.emplace(pid, s);
        }
        bool reaped = false;
        int wait_status = 0;
        pid_t pid;
        while ((pid = ::waitpid(-1, &wait_status, WNOHANG)) > 0) {
            const auto it = running.find(pid);
            if (it == running.end()) continue;
            const Status status = record_run(*it->second, wait_status);
            progress.ended(it->second->name, status.exit_status, status.message);
            running.erase(it);
            reaped = true;
        }
        if (reaped || running.empty()) continue;
        const timespec second{1, 0};
        sigtimedwait(&chld.set, nullptr, &second);
        progress.tick();
    }
}

} // namespace olgui::sweep
