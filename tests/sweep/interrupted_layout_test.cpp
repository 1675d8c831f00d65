// A sweep stopped while it lays out its scenario folders, at any system
// call that makes a folder or writes a file: running the same command
// again finishes the layout and the sweep.
#include "sweep/sweep_case.hpp"
#include "traced_run.hpp"

#include <csignal>
#include <random>
#include <regex>

namespace olgui::testing {
namespace {

namespace fs = std::filesystem;

struct Point {
    const char* name;
    StopAt at;
};

void PrintTo(const Point& p, std::ostream* os) {
    *os << p.name;
}

class InterruptedLayout : public SweepCase, public ::testing::WithParamInterface<Point> {
  protected:
    void SetUp() override {
        SweepCase::SetUp();
        file = write("sweep.txt",
                     std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.4\n");
        out = root.path() / "out";
    }

    // The sweep's command line, as SweepCase::sweep gives it, and `more`.
    std::vector<std::string> args(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> a = {"sweep",     file.string(), "-o",           out.string(),
                                      "--threads", "1",           "--iterations", iterations};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    // What a writer that was stopped can leave: temporary files ".NAME.PID.XXXXXX".
    std::vector<std::string> temporaries() const {
        static const std::regex temporary(R"(\..+\.[0-9]+\.[A-Za-z0-9]{6})");
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (std::regex_match(e.path().filename().string(), temporary))
                found.push_back(e.path().string());
        return found;
    }

    fs::path file, out;
};

TEST_P(InterruptedLayout, TheSameCommandAgainFinishesTheSweep) {
    const Point& p = GetParam();
    const TracedRun stopped = run_olgui_until(root.path(), {}, p.at, args());
    ASSERT_TRUE(stopped.stopped) << "the point was never reached";
    EXPECT_TRUE(stopped.killed);

    const RunResult again = sweep(file, out);
    ASSERT_EQ(again.status, 0) << again.err;
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(cell(rows, i, "status"), "0") << i;
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// The sweep makes OUT (folder 1), writes its marker (file 1, rename 1) and
// opens its lock (file 2); then each scenario's folder (folders 2 to 5),
// with its marker, Parameter.txt and germanprod.txt (three files and three
// renames each).
INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedLayout,
    ::testing::Values(
        Point{"output_folder_made", {SyscallPoint::folder_made, 1, SIGKILL}},
        Point{"output_marker_created", {SyscallPoint::report_created, 1, SIGKILL}},
        Point{"output_marker_renaming", {SyscallPoint::report_renaming, 1, SIGKILL}},
        Point{"first_folder_made", {SyscallPoint::folder_made, 2, SIGKILL}},
        Point{"first_folder_made_terminated", {SyscallPoint::folder_made, 2, SIGTERM}},
        Point{"first_marker_created", {SyscallPoint::report_created, 3, SIGKILL}},
        Point{"first_marker_writing", {SyscallPoint::report_closing, 2, SIGKILL}},
        Point{"first_marker_renaming", {SyscallPoint::report_renaming, 2, SIGKILL}},
        Point{"first_marker_renamed", {SyscallPoint::report_renamed, 2, SIGKILL}},
        Point{"first_parameters_created", {SyscallPoint::report_created, 4, SIGKILL}},
        Point{"first_profile_renaming", {SyscallPoint::report_renaming, 4, SIGKILL}},
        Point{"third_folder_made", {SyscallPoint::folder_made, 4, SIGKILL}},
        Point{"third_marker_created_interrupted", {SyscallPoint::report_created, 9, SIGINT}},
        Point{"last_marker_renaming", {SyscallPoint::report_renaming, 11, SIGKILL}}),
    [](const ::testing::TestParamInfo<Point>& info) { return std::string(info.param.name); });

// Many kills at random moments of the layout of 100 scenarios (written as a
// Slurm job, so that nothing runs): every resume completes it.
TEST_F(InterruptedLayout, RandomKillsOfALargeLayoutAlwaysResume) {
    std::string values;
    for (int i = 0; i < 100; ++i) values += (i ? ", " : "") + std::to_string(0.3 + i * 1e-4);
    file = write("large.txt", std::string("base = ") + base_name + "\nvarb = " + values + "\n");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const SyscallPoint points[] = {SyscallPoint::folder_made, SyscallPoint::report_created,
                                   SyscallPoint::report_closing, SyscallPoint::report_renaming,
                                   SyscallPoint::report_renamed};
    const int signals[] = {SIGKILL, SIGKILL, SIGTERM, SIGHUP};
    for (int trial = 0; trial < 15; ++trial) {
        fs::remove_all(out);
        const SyscallPoint point = points[random() % std::size(points)];
        // 101 folders, and three files a folder.
        const int occurrences = point == SyscallPoint::folder_made ? 101 : 300;
        const StopAt at{point, int(1 + random() % occurrences),
                        signals[random() % std::size(signals)]};
        SCOPED_TRACE(::testing::Message()
                     << "trial " << trial << ": point " << int(at.point) << ", occurrence "
                     << at.occurrence << ", signal " << at.signal);
        EXPECT_TRUE(run_olgui_until(root.path(), {}, at, args({"--slurm"})).stopped);
        // Stopped once more, in the resume, at an earlier point.
        const StopAt again{at.point, 1 + at.occurrence / 2, SIGKILL};
        run_olgui_until(root.path(), {}, again, args({"--slurm"}));
        const RunResult r = run_olgui(root.path(), args({"--slurm"}));
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* name : {"0001", "0050", "0100"})
            EXPECT_EQ(read_file(out / name / "germanprod.txt"), read_file(base / "germanprod.txt"));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace olgui::testing
