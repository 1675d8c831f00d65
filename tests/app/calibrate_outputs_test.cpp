// What olgui calibrate leaves in its output folder: a folder in use by
// another calibration is refused before any solve; a closed pipe or a size
// limit is a write error; and a calibration stopped at any point over an
// earlier one leaves the earlier set whole, the new one whole, or files
// its document tells are not its own.
#include "end_to_end.hpp"
#include "toolbox/digest.hpp"
#include "traced_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunResult;
using testing::ScratchDir;

json document(const fs::path& out) {
    return json::parse(testing::read_file(out / "calibration.json"));
}

// One key on the small case from the lower end `lower` of its bracket, one
// solve there and the final run: all that the set needs, ending with
// status 3 (the evaluations ran out). Calibrations from two ends write
// sets that differ in every file.
std::vector<std::string> calibration(const std::string& lower) {
    return {"calibrate", "--free", "b=" + lower + ":0.995",
            "--target",  "ky=4.3", "--max-evaluations",
            "1",         "-o",     "out",
            "--quiet"};
}

RunResult calibrate(const fs::path& dir, const std::string& lower) {
    return testing::run_olgui(dir, calibration(lower), testing::two_threads);
}

// The lower end of the bracket of the calibration whose document `out` holds.
double lower_end(const fs::path& out) {
    return document(out)["free"][0]["lower"].get<double>();
}

// The temporary files of the set's writer left in `out`.
std::vector<std::string> temporaries(const fs::path& out) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        if (name.front() == '.' && name != ".olgui-output.lock") left.push_back(name);
    }
    return left;
}

// A folder another calibration holds is refused at once, naming that
// process, before any solve, and none of its files is touched; once it is
// free, the calibration runs there.
TEST(CalibrateOutputs, AFolderInUseByAnotherCalibrationIsLeftAlone) {
    ScratchDir dir;
    testing::copy_case("small", dir.path());
    ASSERT_EQ(calibrate(dir.path(), "0.97").status, 3);
    const std::string before = testing::read_file(dir.path() / "out" / "calibration.json");
    // Held as a calibration holds it: its process id in the lock file.
    const int fd = ::open((dir.path() / "out" / ".olgui-output.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ASSERT_EQ(::pwrite(fd, pid.data(), pid.size(), 0), ssize_t(pid.size()));
    std::vector<std::string> loud = calibration("0.975");
    loud.pop_back(); // the progress lines show whether anything was solved
    const RunResult held = testing::run_olgui(dir.path(), loud, testing::two_threads);
    EXPECT_EQ(held.status, 2);
    EXPECT_EQ(held.err, "olgui: out is in use by another calibration (process " +
                            std::to_string(::getpid()) +
                            "); wait for it to end or give another folder with -o\n");
    EXPECT_EQ(testing::read_file(dir.path() / "out" / "calibration.json"), before);
    ::close(fd);
    EXPECT_EQ(calibrate(dir.path(), "0.975").status, 3);
    EXPECT_EQ(lower_end(dir.path() / "out"), 0.975);
}

// Writes that fail by a signal's cause end with the one-line message and
// status 1, as a run's do, leaving no temporary file: a closed pipe on the
// fit table, a file size limit on the set.
TEST(CalibrateOutputs, AClosedPipeOrASizeLimitIsAWriteError) {
    struct Case {
        const char* name;
        std::string script; // $0 is the program
        std::string says;
    };
    const std::string command = "\"$0\" calibrate --free b=0.97:0.995 --target ky=4.3 "
                                "--max-evaluations 1 -o out --quiet";
    const std::vector<Case> cases = {
        {"closed_pipe", "(" + command + "; echo \"status $?\" >&2) | true",
         "cannot write the fit table to standard output: Broken pipe"},
        {"file_size_limit", "ulimit -f 4; " + command + "; echo \"status $?\" >&2",
         "cannot write out/fa1a.txt: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        testing::copy_case("small", dir.path());
        const RunResult r = testing::run_program(dir.path(), {"sh", "-c", c.script, OLGUI_EXE},
                                                 testing::two_threads);
        EXPECT_NE(r.err.find("olgui: " + c.says + "\nstatus 1\n"), std::string::npos) << r.err;
        EXPECT_EQ(temporaries(dir.path() / "out"), std::vector<std::string>{});
    }
}

// Stopped by a signal as it writes its set over an earlier calibration's,
// the calibration leaves whole files, and the document tells whether the
// files beside it are its own. Claiming the folder, the calibration opens
// its lock and tries a file beside each of its five (files 1 to 6, closed
// 1 to 5); once the final run has ended, it replaces each file of the set
// in turn: Parameter.txt (closed 6, rename 1), germanprod.txt, fa1a.txt,
// results.json (closed 9, rename 4), and calibration.json (rename 5),
// which names the digests of the four. SIGTERM and SIGINT wait until the
// set is out; SIGKILL cannot, and between the renames leaves new files
// beside the earlier document. Killed before the first rename, as during
// the search or the final run, it leaves the earlier set as it was.
struct SetStop {
    const char* name;
    testing::StopAt at;
    bool later; // the document left is the second calibration's
    bool whole; // the files are the ones the document names
};

void PrintTo(const SetStop& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedCalibration : public ::testing::TestWithParam<SetStop> {};

TEST_P(InterruptedCalibration, LeavesWholeFilesAndADocumentThatTellsWhetherTheyAreItsOwn) {
    const SetStop& c = GetParam();
    ScratchDir dir;
    testing::copy_case("small", dir.path());
    ASSERT_EQ(calibrate(dir.path(), "0.97").status, 3);
    const fs::path out = dir.path() / "out";
    ASSERT_TRUE(testing::document_set_is_whole(out, "calibration.json"));
    const testing::TracedRun r =
        testing::run_olgui_until(dir.path(), {"OMP_NUM_THREADS=1"}, c.at, calibration("0.975"));
    ASSERT_TRUE(r.stopped) << "the point was never reached";
    EXPECT_TRUE(r.killed);
    EXPECT_EQ(lower_end(out), c.later ? 0.975 : 0.97);
    EXPECT_EQ(testing::document_set_is_whole(out, "calibration.json"), c.whole);
    // The results document and its report are each other's, or tell not.
    const json results = json::parse(testing::read_file(out / "results.json"));
    EXPECT_TRUE(results["complete"].get<bool>());
    if (c.whole) {
        EXPECT_EQ(results["report"]["digest"], digest_of(testing::read_file(out / "fa1a.txt")));
    }
    if (c.at.signal != SIGKILL) {
        EXPECT_EQ(temporaries(out), std::vector<std::string>{});
    }
    // What a kill leaves goes with the next calibration there.
    ASSERT_EQ(calibrate(dir.path(), "0.975").status, 3);
    EXPECT_TRUE(testing::document_set_is_whole(out, "calibration.json"));
    EXPECT_EQ(temporaries(out), std::vector<std::string>{});
}

using testing::SyscallPoint;

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedCalibration,
    ::testing::Values(
        SetStop{"before_the_set", {SyscallPoint::report_renaming, 1, SIGKILL}, false, true},
        SetStop{"first_file_renamed", {SyscallPoint::report_renamed, 1, SIGKILL}, false, false},
        SetStop{"report_renamed", {SyscallPoint::report_renamed, 3, SIGKILL}, false, false},
        SetStop{"results_closing", {SyscallPoint::report_closing, 9, SIGTERM}, true, true},
        SetStop{
            "first_file_renamed_by_sigint", {SyscallPoint::report_renamed, 1, SIGINT}, true, true},
        SetStop{"document_renamed", {SyscallPoint::report_renamed, 5, SIGKILL}, true, true}),
    [](const ::testing::TestParamInfo<SetStop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olgui
