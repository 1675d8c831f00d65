/*
 * Runs the program as a traced child and sends it a signal when its main thread reaches a chosen
 * system call. The child asks to be traced and then executes the program, while the parent resumes
 * it from stop to stop. Each stop at a call goes to Watch, which remembers the call and the
 * descriptor of the open report between entry and exit, so stops must be passed on in order. After
 * the signal the loop goes on until the program ends, so late renames are still counted.
 */
#include "traced_run.hpp"

#include "end_to_end.hpp"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olgui::testing {

namespace fs = std::filesystem;

namespace {

// Some architectures have only the newer call that takes a folder descriptor, so the older number
// is tested only where it is defined.
bool is_open(uint64_t nr) {
#ifdef SYS_open
    if (nr == SYS_open) return true;
#endif
    return nr == SYS_openat;
}

bool is_rename(uint64_t nr) {
#ifdef SYS_rename
    if (nr == SYS_rename) return true;
#endif
    return nr == SYS_renameat || nr == SYS_renameat2;
}

bool is_mkdir(uint64_t nr) {
#ifdef SYS_mkdir
    if (nr == SYS_mkdir) return true;
#endif
    return nr == SYS_mkdirat;
}

bool is_clone(uint64_t nr) {
#ifdef SYS_clone3
    if (nr == SYS_clone3) return true;
#endif
    return nr == SYS_clone;
}

// Follows the system calls of the main thread and tells when the point is
// reached.
class Watch {
  public:
    explicit Watch(const StopAt& at) : at_(at) {}

    bool entry(uint64_t nr, const uint64_t* args) {
        nr_ = nr;
        if (is_open(nr)) {
            // Only the report is opened for writing.
            const uint64_t flags = nr == SYS_openat ? args[2] : args[1];
            // The folder descriptor comes first in openat, which moves the flags from the second
            // argument to the third. The access mode is a field, not a set of single bits, so it
            // is masked before the comparison.
            creating_report_ = (flags & O_ACCMODE) != O_RDONLY;
            return false;
        }
        // On entry the call has not run yet: a signal sent now comes before this block is written.
        if (nr == SYS_write && args[0] == 1) return reached(SyscallPoint::console_written);
        if (nr == SYS_write && report_fd_ >= 0 && args[0] == uint64_t(report_fd_))
            return reached(SyscallPoint::report_writing);
        if (nr == SYS_close && report_fd_ >= 0 && args[0] == uint64_t(report_fd_)) {
            // Forgotten at once, because the system may give the same number to the next file
            // opened.
            report_fd_ = -1;
            return reached(SyscallPoint::report_closing);
        }
        if (is_rename(nr)) return reached(SyscallPoint::report_renaming);
        return false;
    }

    bool exit(int64_t rval, bool error) {
        // The caller gets the id of the new thread, a positive number; a failed call does not
        // count.
        if (is_clone(nr_) && !error && rval > 0) return reached(SyscallPoint::thread_started);
        if (is_mkdir(nr_) && !error) return reached(SyscallPoint::folder_made);
        if (is_open(nr_) && creating_report_) {
            creating_report_ = false;
            if (error) return false;
            report_fd_ = static_cast<int>(rval);
            return reached(SyscallPoint::report_created);
        }
        // Counted whatever the chosen point is, but only when the rename succeeded.
        if (is_rename(nr_) && !error) {
            ++renames;
            return reached(SyscallPoint::report_renamed);
        }
        return false;
    }

    int renames = 0;

  private:
    // Only calls at the chosen point advance the count. With occurrence 2 the first gives 1 and
    // false, the second true, and the third 3 and false again.
    bool reached(SyscallPoint p) { return p == at_.point && ++count_ == at_.occurrence; }

    StopAt at_;
    int count_ = 0;
    uint64_t nr_ = 0;
    bool creating_report_ = false;
    int report_fd_ = -1;
};

} // namespace

TracedRun run_olgui_until(const fs::path& dir, const std::vector<std::string>& env,
                          const StopAt& at, const std::vector<std::string>& args) {
    std::vector<std::string> words = {OLGUI_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not change before execv; the list
    // has to end with a null.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child leaves by _exit on failure, so that it does not run the exit handlers or flush
        // the buffers copied from the test process.
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        // Makes the execv below stop the child with a trap, which is the first stop the parent
        // waits for.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
        execv(OLGUI_EXE, argv.data());
        _exit(127);
    }

    TracedRun result;
    int status = 0;
    // The first stop is at the start of the new program.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        throw std::runtime_error("the program did not start under the tracer: is ptrace allowed?");
    // The options mark system call stops with bit 0x80, report a new exec as an event of its own,
    // and kill the program if the test process ends first.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    Watch watch(at);
    int deliver = 0;
    for (;;) {
        // Runs to the next entry or exit of a call and hands over the signal held back at the last
        // stop, or none if it is 0.
        ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
        deliver = 0;
        if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost the program");
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        // The program may start itself again with other settings.
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status); // a signal, ours included: pass it on
            continue;
        }
        __ptrace_syscall_info info{};
        // The call returns a byte count, so zero or less means there is nothing to evaluate at
        // this stop.
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
        bool hit = false;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
            hit = watch.entry(info.entry.nr, info.entry.args);
        else if (info.op == PTRACE_SYSCALL_INFO_EXIT)
            hit = watch.exit(info.exit.rval, info.exit.is_error != 0);
        // Sent to the main thread alone, so that its fate is seen to the
        // end: a signal other than SIGKILL lets the call in progress finish
        // first, and that may be a rename.
        if (hit && !result.stopped) {
            result.stopped = true;
            syscall(SYS_tgkill, pid, pid, at.signal);
        }
    }
    // False when the program exited by itself or died of a different signal, even if the point was
    // reached.
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == at.signal;
    result.renames = watch.renames;
    return result;
}

} // namespace olgui::testing
