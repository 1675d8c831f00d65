#include "toolbox/scratch_folder.hpp"

#include "toolbox/replace_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olgui {

namespace {

namespace fs = std::filesystem;

// The scratch folders of this process, for a signal handler to remove. A
// handler can reach nothing but static storage, so this is state kept
// across calls, as for the temporary files of replace_file: a path is
// complete before the count or flag that says so.
constexpr int folder_slots = 4;
constexpr int files_per_folder = 4;
constexpr std::size_t path_room = 4096;
struct FolderSlot {
    std::atomic<int> state{0}; // 0 free, 1 claimed, 2 holds a folder to remove
    std::atomic<int> files{0}; // the entries of `file` that are complete
    char folder[path_room];
    char file[files_per_folder][path_room];
};
FolderSlot slots[folder_slots];
static_assert(std::atomic<int>::is_always_lock_free);

bool copy_into(char* to, const std::string& from) {
    if (from.size() >= path_room) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// The process id in "PREFIX-PID-XXXXXX", or 0 when `name` is not such a name.
long writer_of(const std::string& name, const std::string& prefix) {
    const std::string head = prefix + "-";
    if (name.compare(0, head.size(), head) != 0) return 0;
    const std::size_t dash = name.find('-', head.size());
    if (dash == std::string::npos || dash == head.size() || name.size() != dash + 7) return 0;
    long pid = 0;
    for (std::size_t i = head.size(); i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// The folders of `prefix` in `dir` that this user's processes left and
// that no running process writes: those of a process killed outright.
void remove_stale(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const long pid = writer_of(e.path().filename().string(), prefix);
        if (pid <= 0 || pid == long(::getpid())) continue;
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(e.path(), ec);
    }
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) throw FileWriteError("no temporary directory: " + ec.message());
    remove_stale(tmp, prefix);
    std::string name = (tmp / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    for (int i = 0; i < folder_slots && slot_ < 0; ++i) {
        int expected = 0;
        if (slots[i].state.compare_exchange_strong(expected, 1)) slot_ = i;
    }
    // mkdtemp into the slot itself, marked for removal before the folder is
    // made: a signal as it is made (the call returning) finds it named.
    const char* made = nullptr;
    if (slot_ >= 0 && copy_into(slots[slot_].folder, name)) {
        slots[slot_].files.store(0);
        slots[slot_].state.store(2);
        made = ::mkdtemp(slots[slot_].folder);
    } else {
        made = ::mkdtemp(name.data());
    }
    if (made == nullptr) {
        const int err = errno;
        if (slot_ >= 0) slots[slot_].state.store(0);
        throw FileWriteError("cannot make a folder under " + tmp.string() + ": " +
                             std::strerror(err));
    }
    path_ = made;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (slot_ >= 0) slots[slot_].state.store(0);
}

void ScratchFolder::write(const std::string& name, const std::string& text) {
    const std::string file = path_ + "/" + name;
    if (slot_ >= 0) {
        FolderSlot& s = slots[slot_];
        const int n = s.files.load();
        if (n < files_per_folder && copy_into(s.file[n], file)) s.files.store(n + 1);
    }
    std::ofstream out(file);
    out << text;
    if (!out.flush()) throw FileWriteError("cannot write " + file);
}

void remove_scratch_folders() noexcept {
    for (FolderSlot& s : slots) {
        if (s.state.load() != 2) continue;
        const int n = s.files.load();
        for (int i = 0; i < n; ++i) ::unlink(s.file[i]);
        ::rmdir(s.folder);
    }
}

} // namespace olgui
