/*
 * Loads a whole regular file into memory and reports the outcome as a status with an errno or a
 * reason, rather than by throwing on a failed read. The checks run from cheap to costly: open,
 * then type and size from the open descriptor, then the read loop. The remaining routines turn
 * such a result or a file type into message text, or trim the text that was read.
 */
#include "toolbox/text_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olgui {

namespace {

// A directory yields null, from which no std::string may be built, so a caller has to handle
// directories first.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return nullptr; // the system's own "Is a directory"
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "it is a character device, not a regular file";
    if (S_ISBLK(mode)) return "it is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// An empty reason is filled in from strerror, so a call with error 0 must bring its own.
FileText failed(int error, const std::string& reason = {}) {
    FileText result;
    result.status = FileStatus::unreadable;
    result.error = error;
    result.reason = reason.empty() ? std::strerror(error) : reason;
    return result;
}

std::string size_text(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

FileText read_text_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR counts as missing too: a path such as "a.txt/b", where a.txt is a plain file.
        // The status keeps its default, missing.
        if (errno == ENOENT || errno == ENOTDIR) {
            FileText result;
            result.error = errno;
            return result;
        }
        return failed(errno);
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(errno);
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return failed(0, kind_of(info.st_mode));
    const auto too_large = [] {
        return failed(0, "it is larger than " + size_text(max_input_bytes) +
                             ", more than any input file needs");
    };
    // Exactly 64 MB still passes; one byte more does not.
    if (std::uint64_t(info.st_size) > max_input_bytes) return too_large();

    FileText result;
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            // A signal arriving before any data was read is no failure; the read is tried again.
            if (errno == EINTR) continue;
            return failed(errno);
        }
        result.text.append(chunk, static_cast<std::size_t>(n));
        // A file that grows while it is read.
        if (result.text.size() > max_input_bytes) return too_large();
    }
    result.status = FileStatus::ok;
    return result;
}

std::string read_problem(const FileText& file, const std::string& path) {
    switch (file.status) {
    case FileStatus::ok:
        return {};
    case FileStatus::missing:
        return path + ": file not found";
    case FileStatus::unreadable:
        break;
    }
    return path + ": cannot be read: " + file.reason;
}

// The result views the caller's characters, which must outlive it. Text shorter than three bytes
// comes back unchanged.
std::string_view without_bom(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

std::string file_kind(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return "a directory";
    case std::filesystem::file_type::character:
        return "a character device";
    case std::filesystem::file_type::block:
        return "a block device";
    case std::filesystem::file_type::fifo:
        return "a FIFO";
    case std::filesystem::file_type::socket:
        return "a socket";
    case std::filesystem::file_type::symlink:
        return "a symbolic link";
    default:
        return "not a regular file";
    }
}

} // namespace olgui
