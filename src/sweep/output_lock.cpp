#include "sweep/output_lock.hpp"

#include "toolbox/input_error.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

} // namespace

// The descriptor is not closed on exec: the runs inherit it, so that the
// folder stays locked while a run of a sweep that was killed outright
// (SIGKILL, which cannot be forwarded) is still writing into it.
OutputLock::OutputLock(const std::filesystem::path& out, bool exclusive) {
    const std::string path = (out / lock_name).string();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (fd_ < 0)
        throw InputError("cannot lock " + out.string() + ": " + path + ": " + std::strerror(errno));
    if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        const long pid = holder_of(fd_);
        ::close(fd_);
        fd_ = -1;
        if (err != EWOULDBLOCK)
            throw InputError("cannot lock " + out.string() + ": " + std::strerror(err));
        std::string who = "another sweep";
        if (pid > 0) {
            who += " (process " + std::to_string(pid) + ")";
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                who += ", or a run it started that is still going,";
        }
        throw InputError(out.string() + " is in use by " + who +
                         "; wait for it to end or give another folder with -o");
    }
    if (exclusive) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
        }
    }
}

OutputLock::~OutputLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace olgui::sweep
