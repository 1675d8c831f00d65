// Whole-file reading of the user's inputs that tells a file that is not
// there from one that is there but cannot be read: the parameter reader
// treats the two differently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace olgui {

enum class FileStatus { ok, missing, unreadable };

// Far more than any input of the program needs, and few enough bytes that
// a mistaken path (a disk image, a log) is refused before it is read.
inline constexpr std::uint64_t max_input_bytes = std::uint64_t(64) << 20;

struct FileText {
    FileStatus status = FileStatus::missing;
    std::string text;
    int error = 0;      // errno of the failure, 0 when ok or not regular
    std::string reason; // why an unreadable file cannot be read
};

// Never creates or changes the file, and never waits: the file is opened
// without blocking, so a FIFO or a device cannot hold the run, and
// anything but a regular file (a directory, a FIFO, a device) is
// unreadable, as is a file over max_input_bytes.
FileText read_text_file(const std::string& path);

// "<path>: file not found" or "<path>: cannot be read: <reason>"; empty
// when the file was read.
std::string read_problem(const FileText& file, const std::string& path);

// What a file that is not a regular one is, as a message names it: "a
// directory", "a FIFO", ...; "not a regular file" for any other type.
std::string file_kind(std::filesystem::file_type type);

// The text without a UTF-8 byte-order mark at its start, which editors on
// some systems write and which would otherwise hide the first key.
std::string_view without_bom(std::string_view text);

} // namespace olgui
