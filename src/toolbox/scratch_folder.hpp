// A folder of one's own under the temporary directory, for files a step
// needs only while it runs, that no way of stopping the program leaves
// behind: it goes with the object, a handler of a signal that ends the
// program removes it with remove_scratch_folders(), and one whose process
// was killed outright (SIGKILL) goes when a later process makes a scratch
// folder of the same prefix.
#pragma once

#include <string>

namespace olgui {

class ScratchFolder {
  public:
    // Makes TMPDIR/PREFIX-PID-XXXXXX (the system's temporary directory),
    // first removing the folders of that prefix that this user's processes
    // which are no longer running left. Throws FileWriteError.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

    // Writes `text` into the file `name` of the folder, which the removal
    // at a signal then knows of. Throws FileWriteError.
    void write(const std::string& name, const std::string& text);

  private:
    std::string path_;
    int slot_ = -1; // where a signal handler finds the folder; -1: it cannot
};

// Removes the files written into the scratch folders of this process and
// the folders. Async-signal-safe: for a handler of a signal that ends the
// program.
void remove_scratch_folders() noexcept;

} // namespace olgui
