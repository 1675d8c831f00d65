// What olgui transition leaves in its output folder, and what it refuses:
// inputs that are not one economy and folders that are not its own are
// refused before anything is made; a folder in use by another transition
// is left alone; a closed pipe or a size limit is a write error; and a
// transition stopped at any point leaves a set of files whose document
// tells whether the files beside it are its own.
#include "solve/transition_case.hpp"
#include "traced_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::run_transition;
using testing::RunResult;
using testing::ScratchDir;
using testing::transition_document;
using testing::transition_folder;

// Folders that are not one economy, an output folder that is not the
// transition's, and a path longer than the memory holds are refused before
// anything is solved, and before the output folder or its parents are made.
TEST(TransitionOutputs, WhatIsNotOneEconomyOrNotItsFolderIsRefusedBeforeAnythingIsMade) {
    ScratchDir dir;
    transition_folder(dir.path(), "base");
    transition_folder(dir.path(), "finer", {{"nk", "31"}});
    transition_folder(dir.path(), "patient", {{"b", "0.995"}});
    fs::create_directories(dir.path() / "busy");
    std::ofstream(dir.path() / "busy" / "notes.txt") << "mine\n";
    fs::create_directories(dir.path() / "odd" / "transition.json");
    fs::create_symlink("nowhere", dir.path() / "dangling");
    fs::create_directories(dir.path() / "empty");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"base", "finer", "-o", "new/out"}, "differ in nk (30 and 31)"},
        {{"base", "patient", "-o", "new/out"}, "differ in b (0.99 and 0.995)"},
        {{"base", "base", "-o", "busy"}, "busy holds notes.txt"},
        {{"base", "base", "-o", "odd"}, "odd/transition.json is a directory, not a file"},
        {{"base", "base", "-o", "dangling"},
         "-o dangling: a symbolic link to nowhere, which does not exist"},
        {{"base", "base", "-o", "new/out", "--from", "300"}, "--from 300"},
        {{"base", "base", "-o", "new/out", "--latex", "new/gains.tex"},
         "--latex new/gains.tex: no directory new"},
        {{"base", "base", "-o", "empty", "--latex", "empty/gains.tex"},
         "--latex empty/gains.tex: is in empty, which holds the command's own files"},
        {{"base", "base", "-o", "new/out", "--periods", "2000000000"},
         "not enough memory for a path of 2000000000 periods"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult r = run_transition(dir.path(), c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "new"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "nowhere")));
        EXPECT_TRUE(fs::is_empty(dir.path() / "odd" / "transition.json"));
    }
}

// A folder another transition holds is refused, naming that process, and
// none of its files is touched; once it is free, the transition runs there.
TEST(TransitionOutputs, AFolderInUseByAnotherTransitionIsLeftAlone) {
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
    const std::vector<std::string> args = {"base",      "reform", "-o",     "out",
                                           "--periods", "80",     "--quiet"};
    ASSERT_EQ(run_transition(dir.path(), args).status, 0);
    const std::string before = testing::read_file(dir.path() / "out" / "transition.json");
    // Held as a transition holds it: its process id in the lock file.
    const int fd = ::open((dir.path() / "out" / ".olgui-output.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::pwrite(fd, pid.data(), pid.size(), 0), ssize_t(pid.size()));
    const RunResult held = run_transition(dir.path(), args);
    EXPECT_EQ(held.status, 2);
    EXPECT_NE(held.err.find("out is in use by another transition (process " +
                            std::to_string(::getpid()) + ")"),
              std::string::npos)
        << held.err;
    EXPECT_EQ(testing::read_file(dir.path() / "out" / "transition.json"), before);
    ::close(fd);
    EXPECT_EQ(run_transition(dir.path(), args).status, 0);
}

// Writes that fail by a signal's cause end with the one-line message and
// status 1, as a run's do, leaving no temporary file: a closed pipe, a
// file size limit.
TEST(TransitionOutputs, AClosedPipeOrASizeLimitIsAWriteError) {
    struct Case {
        const char* name;
        std::string script; // $0 is the program
        std::string says;
    };
    const std::string transition = "\"$0\" transition base reform -o out --periods 10";
    const std::vector<Case> cases = {
        {"closed_pipe", "(" + transition + "; echo \"status $?\" >&2) | true",
         "cannot write the progress lines: Broken pipe"},
        {"file_size_limit", "ulimit -f 1; " + transition + " --quiet; echo \"status $?\" >&2",
         "cannot write out/paths.csv: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        transition_folder(dir.path(), "base", {{"theta", "0.5"}});
        transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
        const RunResult r = testing::run_program(dir.path(), {"sh", "-c", c.script, OLGUI_EXE},
                                                 testing::two_threads);
        EXPECT_NE(r.err.find("olgui: " + c.says + "\nstatus 1\n"), std::string::npos) << r.err;
        for (const auto& e : fs::directory_iterator(dir.path() / "out")) {
            const std::string name = e.path().filename().string();
            EXPECT_NE(name.rfind(".paths.csv.", 0), 0u) << name;
            EXPECT_NE(name.rfind(".transition.json.", 0), 0u) << name;
        }
    }
}

// Stopped by a signal as it writes the files of a path iteration, the
// transition leaves whole files, and its document tells whether the tables
// beside it are its own. The transition opens its lock (file 1); each path
// iteration k then replaces paths.csv (file 3k - 1, closed and renamed as
// the (3k - 2)th), cohorts.csv (file 3k) and the document transition.json
// that names their digests (file 3k + 1, closed and renamed as the 3kth).
// SIGTERM and SIGINT wait until the set is written; SIGKILL cannot, and
// between the renames leaves the new tables beside the old document.
struct PathStop {
    const char* name;
    testing::StopAt at;
    int32_t iteration; // of transition.json left
    bool whole;        // paths.csv is the one the document names
};

void PrintTo(const PathStop& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedTransition : public ::testing::TestWithParam<PathStop> {};

TEST_P(InterruptedTransition, LeavesWholeFilesAndADocumentThatTellsWhetherTheyAreItsOwn) {
    const PathStop& c = GetParam();
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.3"}});
    // Far below what the path reaches: it runs on until stopped.
    const testing::TracedRun r =
        testing::run_olgui_until(dir.path(), {"OMP_NUM_THREADS=1"}, c.at,
                                 {"transition", "base", "reform", "-o", "out", "--periods", "40",
                                  "--tol", "1e-14", "--update", "damped", "--quiet"});
    ASSERT_TRUE(r.stopped) << "the point was never reached";
    EXPECT_TRUE(r.killed);
    const json d = transition_document(dir.path() / "out");
    EXPECT_EQ(d["convergence"]["iterations_run"], c.iteration);
    EXPECT_EQ(d["convergence"]["end"], "running");
    EXPECT_EQ(d["paths"]["kbar"].size(), 40u);
    EXPECT_EQ(testing::set_is_whole(dir.path() / "out"), c.whole);
    const std::vector<std::string> lines =
        testing::split_lines(testing::read_file(dir.path() / "out" / "paths.csv"));
    EXPECT_EQ(lines.size(), 41u);
    // What SIGKILL leaves of a temporary file goes with the next transition there.
    if (c.at.signal == SIGKILL) return;
    for (const auto& e : fs::directory_iterator(dir.path() / "out"))
        EXPECT_NE(e.path().filename().string().rfind(".transition.json.", 0), 0u) << e.path();
}

using testing::SyscallPoint;

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedTransition,
    ::testing::Values(
        PathStop{"first_set_written", {SyscallPoint::report_renamed, 3, SIGKILL}, 1, true},
        PathStop{"second_paths_renamed", {SyscallPoint::report_renamed, 4, SIGKILL}, 1, false},
        PathStop{"second_document_created", {SyscallPoint::report_created, 7, SIGKILL}, 1, false},
        PathStop{"second_paths_closing", {SyscallPoint::report_closing, 4, SIGTERM}, 2, true},
        PathStop{"second_document_closing", {SyscallPoint::report_closing, 6, SIGINT}, 2, true},
        PathStop{"second_document_renamed", {SyscallPoint::report_renamed, 6, SIGKILL}, 2, true}),
    [](const ::testing::TestParamInfo<PathStop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olgui
