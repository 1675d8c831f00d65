// Running the program under ptrace and stopping it by a signal at a chosen
// system call of its main thread, to see what an interrupted run (or sweep)
// leaves. In a sweep, the points of the report are those of any file it
// writes: the files it opens for writing, and their renames into place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace olgui::testing {

enum class SyscallPoint {
    thread_started,  // a thread of the parallel phases was just created
    console_written, // a block of progress lines is about to go out
    report_created,  // the file of a report was just opened for writing
    report_writing,  // the report is about to be written into it
    report_closing,  // it is written and about to be closed
    report_renaming, // it is about to replace fa1a.txt
    report_renamed,  // it has just replaced fa1a.txt
    folder_made,     // a folder was just created
};

struct StopAt {
    SyscallPoint point;
    int occurrence; // the n-th time the point is reached, from 1
    int signal;     // sent there
};

struct TracedRun {
    bool stopped = false; // the point was reached
    bool killed = false;  // the program ended by the signal
    int renames = 0;      // reports that replaced fa1a.txt before the end
};

// Runs the program in `dir` with the environment `env` added and `args`.
TracedRun run_olgui_until(const std::filesystem::path& dir, const std::vector<std::string>& env,
                          const StopAt& at, const std::vector<std::string>& args = {});

} // namespace olgui::testing
