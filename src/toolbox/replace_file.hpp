// Rewriting a whole file so that a reader, or a run stopped at any moment,
// never sees it half-written.
#pragma once

#include <stdexcept>
#include <string>

namespace olgui {

// A file could not be written; the message names it and the reason.
class FileWriteError : public std::runtime_error {
  public:
    explicit FileWriteError(const std::string& message) : std::runtime_error(message) {}
};

// Replaces `path` with `text` in one step: the text goes to a temporary
// file beside it, which is then renamed over it. Throws FileWriteError.
void replace_file(const std::string& path, const std::string& text);

} // namespace olgui
