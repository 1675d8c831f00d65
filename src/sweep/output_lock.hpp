// The output folder of a sweep belongs to one sweep at a time: an advisory
// lock on a file in it, held for the sweep's life.
#pragma once

#include <filesystem>

namespace olgui::sweep {

class OutputLock {
  public:
    // exclusive: a sweep that lays out, runs and summarises; shared: a
    // Slurm task or a collection, of which many work at once. Refusal
    // throws InputError naming the process that holds the folder.
    OutputLock(const std::filesystem::path& out, bool exclusive);
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

  private:
    int fd_ = -1;
};

// The lock file, in the output folder.
constexpr const char* lock_name = ".olgui-sweep.lock";

} // namespace olgui::sweep
