// Rewriting a whole file so that a reader, or a run stopped at any moment,
// never sees it half-written, and what a stopped writer leaves is cleared.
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
// file beside it, ".NAME.PID.XXXXXX", which is synced to disk and then
// renamed over it; the folder is synced after. Without `durable` nothing
// is synced, for files that can be written again should a power failure
// lose them (a sweep lays out many). Throws FileWriteError.
void replace_file(const std::string& path, const std::string& text, bool durable = true);

// Removes the temporary files that replace_file is writing at the moment.
// Async-signal-safe: for a handler of a signal that ends the program.
void remove_pending_temporaries() noexcept;

// Removes the temporary files of `path` that writers which are no longer
// running left behind (a run killed while writing it). Those of a living
// process, and any not named by replace_file, stay.
void remove_stale_temporaries(const std::string& path);

// The process id of the writer when `name` is the name replace_file gives
// a temporary file of the file named `base` (".BASE.PID.XXXXXX"), else 0.
long temporary_writer(const std::string& name, const std::string& base);

// Whether a process that is still running is writing `path` (has a
// temporary file of it).
bool has_live_temporaries(const std::string& path);

// Creates and removes a temporary file beside `path`, so that a folder
// that cannot be written is found before any work is done. Throws
// FileWriteError.
void check_writable_beside(const std::string& path);

} // namespace olgui
