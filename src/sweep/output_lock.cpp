#include "sweep/output_lock.hpp"

#include "toolbox/input_error.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace olgui::sweep {

namespace {

// The process id the holder wrote into the file, 0 when there is none.
long holder_of(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    return std::strtol(buf, nullptr, 10);
}

// The descriptor is not closed on exec: the runs inherit it, so that the
// folder stays locked while a run of a sweep that was killed outright
// (SIGKILL, which cannot be forwarded) is still writing into it. An
// exclusive holder writes its process id into the file; `busy` makes the
// message of a refusal from the holder's description.
int take_lock(const std::filesystem::path& dir, const char* name, bool exclusive,
              const std::function<std::string(const std::string& who)>& busy, bool wait = false) {
    const std::string path = (dir / name).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (fd < 0)
        throw InputError("cannot lock " + dir.string() + ": " + path + ": " + std::strerror(errno));
    int taken;
    while ((taken = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB))) != 0 &&
           errno == EINTR) {
    }
    if (taken != 0) {
        const int err = errno;
        const long pid = holder_of(fd);
        ::close(fd);
        if (err != EWOULDBLOCK)
            throw InputError("cannot lock " + dir.string() + ": " + std::strerror(err));
        std::string who;
        if (pid > 0) {
            who = " (process " + std::to_string(pid) + ")";
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                who += ", or a run it started that is still going,";
        }
        throw InputError(busy(who));
    }
    if (exclusive) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
    }
    return fd;
}

} // namespace

OutputLock::OutputLock(const std::filesystem::path& out, bool exclusive)
    : fd_(take_lock(out, lock_name, exclusive, [&](const std::string& who) {
          return out.string() + " is in use by another sweep" + who +
                 "; wait for it to end or give another folder with -o";
      })) {}

OutputLock::~OutputLock() {
    if (fd_ >= 0) ::close(fd_);
}

ScenarioLock::ScenarioLock(const std::filesystem::path& dir, bool wait)
    : fd_(take_lock(
          dir, scenario_lock_name, true,
          [&](const std::string& who) {
              return dir.string() + " is in use by another task of the same scenario" + who +
                     "; this one runs nothing (was the job submitted twice?)";
          },
          wait)) {}

ScenarioLock::~ScenarioLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace olgui::sweep
