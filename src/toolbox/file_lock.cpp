/*
 * Holds a flock for as long as its descriptor stays open, and uses the file's content only to name
 * the holder when the lock is refused.
 */
#include "toolbox/file_lock.hpp"

#include "toolbox/input_error.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace olgui {

namespace {

long holder_of(int fd) {
    // One byte is left unread, so the zeroed buffer always ends the text for strtol.
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    return std::strtol(buf, nullptr, 10);
}

} // namespace

FileLock::FileLock(const std::filesystem::path& file, bool exclusive,
                   const std::function<std::string(const LockHolder&)>& busy, bool wait,
                   bool private_to_process) {
    const std::string path = file.string();
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | (private_to_process ? O_CLOEXEC : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) throw InputError("cannot lock " + path + ": " + std::strerror(errno));
    int taken;
    // A signal can interrupt the wait, which is no refusal, so the call is repeated.
    while ((taken = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB))) != 0 &&
           errno == EINTR) {
    }
    if (taken != 0) {
        // Saved first, since reading the pid and closing may change errno.
        const int err = errno;
        LockHolder holder;
        holder.pid = holder_of(fd);
        ::close(fd);
        if (err != EWOULDBLOCK) throw InputError("cannot lock " + path + ": " + std::strerror(err));
        // Signal 0 only probes. Only ESRCH means gone: EPERM comes from a live process of another
        // user.
        holder.gone =
            holder.pid > 0 && ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH;
        throw InputError(busy(holder));
    }
    if (exclusive) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Emptied only once the lock is held, so a refused caller leaves the holder's pid intact.
        // A failed write costs only the pid, not the lock.
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
    }
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string holder_text(const LockHolder& holder, const std::string& child) {
    if (holder.pid <= 0) return "";
    std::string text = " (process " + std::to_string(holder.pid) + ")";
    if (holder.gone) text += ", or " + child + " it started that is still going,";
    return text;
}

} // namespace olgui
