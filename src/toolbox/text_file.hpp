// Whole-file reading that tells a file that is not there from one that is
// there but cannot be read: the parameter reader treats the two differently.
#pragma once

#include <string>

namespace olgui {

enum class FileStatus { ok, missing, unreadable };

struct FileText {
    FileStatus status = FileStatus::missing;
    std::string text;
    int error = 0; // errno of the failure, 0 when ok
};

// Never creates or changes the file. A directory counts as unreadable.
FileText read_text_file(const std::string& path);

} // namespace olgui
