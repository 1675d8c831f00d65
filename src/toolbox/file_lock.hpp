// An advisory lock (flock) on a file, held for the object's life: a folder
// that belongs to one process at a time, or to many readers at once. An
// exclusive holder writes its process id into the file, so that a refusal
// can name it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace olgui {

// Who holds a lock that was refused.
struct LockHolder {
    long pid = 0;      // the process id the holder wrote, 0 when there is none
    bool gone = false; // that process has ended (a child it started may hold the lock)
};

class FileLock {
  public:
    // Takes the lock on `file` (made when missing, never through a symbolic
    // link). Refused, it throws InputError with the text `busy` makes of
    // the holder, or waits for the holder with `wait`. The descriptor is
    // kept across exec unless `private_to_process`, so that the programs a
    // holder starts keep the lock while they run. InputError also when
    // the file cannot be opened or locked.
    FileLock(const std::filesystem::path& file, bool exclusive,
             const std::function<std::string(const LockHolder&)>& busy, bool wait = false,
             bool private_to_process = false);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

// " (process 1234)", and ", or a program it started that is still going,"
// when that process has ended (`child` names what it starts): the holder
// as a message names it; empty when the holder wrote no process id.
std::string holder_text(const LockHolder& holder, const std::string& child = "a program");

} // namespace olgui
