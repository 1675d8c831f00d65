#include "toolbox/text_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace olgui {

FileText read_text_file(const std::string& path) {
    FileText result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        result.status =
            (errno == ENOENT || errno == ENOTDIR) ? FileStatus::missing : FileStatus::unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        result.status = FileStatus::unreadable;
        ::close(fd);
        return result;
    }
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            result.status = FileStatus::unreadable;
            result.text.clear();
            ::close(fd);
            return result;
        }
        result.text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = FileStatus::ok;
    return result;
}

} // namespace olgui
