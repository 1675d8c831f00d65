#include "toolbox/replace_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olgui {

namespace {

// The temporary files being written, for a signal handler to remove. A
// handler can reach nothing but static storage, so this is the one place
// that holds state across calls; a slot's path is complete before its
// flag says so, and the flag is cleared before the slot is reused.
constexpr int slot_count = 8;
constexpr std::size_t path_room = 4096;
struct PendingSlot {
    std::atomic<int> state{0}; // 0 free, 1 claimed, 2 holds a file to remove
    char path[path_room];
};
PendingSlot pending[slot_count];
static_assert(std::atomic<int>::is_always_lock_free);

// Claims a slot for one write; none when all are taken (the file is then
// left to remove_stale_temporaries of a later run, should the write be cut).
class PendingTemporary {
  public:
    PendingTemporary() {
        for (PendingSlot& s : pending) {
            int expected = 0;
            if (s.state.compare_exchange_strong(expected, 1)) {
                slot_ = &s;
                return;
            }
        }
    }
    ~PendingTemporary() {
        if (slot_) slot_->state.store(0);
    }
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;

    // mkstemp into the slot itself, marked for removal before the file is
    // made: a signal as the file is created (the open returning) finds it
    // named. Until then the slot holds a name only this process makes.
    int create(std::string& tmp) {
        if (slot_ == nullptr || tmp.size() >= path_room) return ::mkstemp(tmp.data());
        std::memcpy(slot_->path, tmp.c_str(), tmp.size() + 1);
        slot_->state.store(2);
        const int fd = ::mkstemp(slot_->path);
        if (fd < 0) {
            slot_->state.store(1);
            return fd;
        }
        tmp = slot_->path;
        return fd;
    }
    // The file is renamed or removed: nothing for the handler to do.
    void done() {
        if (slot_) slot_->state.store(1);
    }

  private:
    PendingSlot* slot_ = nullptr;
};

struct PathParts {
    std::string dir;  // with its trailing slash, or empty for the working folder
    std::string base; // the file name
};

PathParts split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// ".NAME.PID.": what the temporary files of `base` written by `pid` start with.
std::string temporary_prefix(const std::string& base, long pid) {
    return "." + base + "." + std::to_string(pid) + ".";
}

[[noreturn]] void fail(const std::string& path, int err) {
    throw FileWriteError("cannot write " + path + ": " + std::strerror(err));
}

void write_all(int fd, const std::string& text, const std::string& tmp, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            fail(path, err);
        }
        done += static_cast<std::size_t>(n);
    }
}

// After the rename the new file is in place; the folder's entry is made
// durable too. Some file systems cannot sync a folder, which is no fault.
void sync_folder(const std::string& dir, const std::string& path) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != EROFS) fail(path, err);
}

} // namespace

void replace_file(const std::string& path, const std::string& text, bool durable) {
    const PathParts parts = split(path);
    std::string tmp = parts.dir + temporary_prefix(parts.base, ::getpid()) + "XXXXXX";
    PendingTemporary pending_tmp;
    const int fd = pending_tmp.create(tmp);
    if (fd < 0) fail(path, errno);
    // mkstemp creates the file readable by its owner only; a report is as
    // readable as any other file the user creates.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    write_all(fd, text, tmp, path);
    // Synced before the rename, so that a power failure leaves the old
    // file or the new one, never an empty one.
    if (durable && ::fsync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(path, err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(path, err);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail(path, err);
    }
    pending_tmp.done();
    if (durable) sync_folder(parts.dir, path);
}

void remove_pending_temporaries() noexcept {
    for (PendingSlot& s : pending)
        if (s.state.load() == 2) ::unlink(s.path);
}

namespace {

// The writer of each temporary file of `path`: `visit(name, pid)` for
// every ".NAME.PID.XXXXXX" in its folder.
template <class Visit> void each_temporary(const std::string& path, Visit visit) {
    const PathParts parts = split(path);
    DIR* dir = ::opendir(parts.dir.empty() ? "." : parts.dir.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir))
        if (const long pid = temporary_writer(e->d_name, parts.base); pid > 0)
            visit(parts.dir + e->d_name, pid);
    ::closedir(dir);
}

bool is_running(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

} // namespace

long temporary_writer(const std::string& name, const std::string& base) {
    const std::string lead = "." + base + ".";
    if (name.rfind(lead, 0) != 0) return 0;
    // The writer's process id, a dot and the six characters of mkstemp.
    const std::size_t end = name.find_first_not_of("0123456789", lead.size());
    if (end == lead.size() || end == std::string::npos || name[end] != '.' ||
        name.size() != end + 7 || end - lead.size() > 9)
        return 0;
    return std::stol(name.substr(lead.size(), end - lead.size()));
}

void remove_stale_temporaries(const std::string& path) {
    each_temporary(path, [](const std::string& file, long pid) {
        if (pid != ::getpid() && !is_running(pid)) ::unlink(file.c_str());
    });
}

bool has_live_temporaries(const std::string& path) {
    bool found = false;
    each_temporary(path, [&](const std::string&, long pid) { found = found || is_running(pid); });
    return found;
}

void check_writable_beside(const std::string& path) {
    const PathParts parts = split(path);
    std::string tmp = parts.dir + temporary_prefix(parts.base, ::getpid()) + "XXXXXX";
    PendingTemporary pending_tmp;
    const int fd = pending_tmp.create(tmp);
    if (fd < 0) fail(path, errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    pending_tmp.done();
}

} // namespace olgui
