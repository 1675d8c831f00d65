// A run stopped by a signal, at points of its solving phases and of the
// writing of its reports, leaves either no fa1a.txt or the complete report
// of the last iteration that finished; a new run in the same directory then
// goes through. With a results document, the document says that the run
// had not ended and which iteration was best so far, and a reader can tell
// whether the report beside it is that of its iteration.
#include "end_to_end.hpp"
#include "traced_run.hpp"

#include "toolbox/digest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <ostream>

namespace olgui {
namespace {

using namespace olgui::testing;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    StopAt at;
    // Only the scenario-1 case has root searches, run by a team of threads;
    // it is too slow to run once more afterwards.
    const char* data = "scen3";
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedRun : public ::testing::TestWithParam<Case> {};

// Lines 1 and 2 of the report hold the date and the run time.
std::vector<std::string> report_body(const std::string& text) {
    auto lines = split_lines(text);
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

TEST_P(InterruptedRun, LeavesTheLastCompleteReport) {
    const Case& c = GetParam();
    constexpr int nk = 30; // of the scenario-3 case
    ScratchDir dir;
    copy_case(c.data, dir.path());
    const bool run_again = std::string(c.data) == "scen3";
    const std::string expected = read_file(dir.path() / "fa1a.expected");
    const fs::path report = dir.path() / "fa1a.txt";

    const TracedRun r = run_olgui_until(dir.path(), {"OMP_NUM_THREADS=2"}, c.at);
    ASSERT_TRUE(r.stopped) << "the point was never reached";
    EXPECT_TRUE(r.killed);

    if (r.renames == 0) {
        EXPECT_FALSE(fs::exists(report));
    } else {
        const std::string text = read_file(report);
        EXPECT_EQ(report_iteration(text, nk), r.renames);
        if (r.renames == 20) {
            EXPECT_EQ(report_body(text), report_body(expected));
        }
    }
    // Besides, at most the temporary file of the report being written, and
    // none when the signal could be caught: the run removes it.
    int others = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name == "fa1a.txt" || name.ends_with(".expected") || name.ends_with(".txt")) continue;
        EXPECT_EQ(name.rfind(".fa1a.txt.", 0), 0u) << name;
        ++others;
    }
    EXPECT_LE(others, 1);
    if (c.at.signal != SIGKILL) {
        EXPECT_EQ(others, 0);
    }

    if (run_again) {
        const RunResult again = run_olgui(dir.path(), {}, {"OMP_NUM_THREADS=2"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(report_body(read_file(report)), report_body(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedRun,
    ::testing::Values(
        // Solving: the workers' phase of the first iteration starts its
        // threads; later, blocks of progress lines go out.
        Case{"first_iteration_solving", {SyscallPoint::thread_started, 1, SIGKILL}, "small"},
        Case{"solving_later", {SyscallPoint::console_written, 1, SIGKILL}},
        Case{"solving_terminated", {SyscallPoint::console_written, 3, SIGTERM}},
        Case{"solving_interrupted", {SyscallPoint::console_written, 5, SIGINT}},
        // Writing the reports of iterations 1, 2, 3, 7, 12 and 20.
        Case{"first_report_created", {SyscallPoint::report_created, 1, SIGKILL}},
        Case{"second_report_writing", {SyscallPoint::report_writing, 2, SIGKILL}},
        Case{"third_report_closing", {SyscallPoint::report_closing, 3, SIGTERM}},
        Case{"second_report_writing_terminated", {SyscallPoint::report_writing, 2, SIGTERM}},
        Case{"fourth_report_created_hung_up", {SyscallPoint::report_created, 4, SIGHUP}},
        Case{"fifth_report_writing_interrupted", {SyscallPoint::report_writing, 5, SIGINT}},
        Case{"seventh_report_renaming", {SyscallPoint::report_renaming, 7, SIGKILL}},
        Case{"seventh_report_renaming_terminated", {SyscallPoint::report_renaming, 7, SIGTERM}},
        Case{"twelfth_report_renamed", {SyscallPoint::report_renamed, 12, SIGKILL}},
        Case{"last_report_renaming", {SyscallPoint::report_renaming, 20, SIGKILL}},
        Case{"last_report_renamed", {SyscallPoint::report_renamed, 20, SIGKILL}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct PairCase {
    const char* name;
    StopAt at;
    int iteration;       // of the document left
    int best;            // the iteration of smallest gap so far
    bool same_iteration; // the report beside it is that of the document's iteration
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedRunWithResults : public ::testing::TestWithParam<PairCase> {};

// Every iteration renames the report (rename 2q - 1) and then the document
// (rename 2q). To a tolerance far below what the case reaches, the gap of
// iteration 6 is above that of 5: a run stopped there was best at 5, one
// stopped at 7 best at 7.
TEST_P(InterruptedRunWithResults, TheDocumentSaysTheRunHadNotEndedAndWhetherTheReportIsItsOwn) {
    const PairCase& c = GetParam();
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const std::vector<std::string> args = {"--quiet", "--tol", "1e-12", "--json", "results.json"};
    const TracedRun r = run_olgui_until(dir.path(), {"OMP_NUM_THREADS=2"}, c.at, args);
    ASSERT_TRUE(r.stopped) << "the point was never reached";
    EXPECT_TRUE(r.killed);

    const auto doc = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    EXPECT_EQ(doc["iteration"], c.iteration);
    EXPECT_EQ(doc["complete"], false);
    EXPECT_EQ(doc["convergence"]["converged"], false);
    EXPECT_EQ(doc["convergence"]["best_iteration"], c.best);
    EXPECT_EQ(doc["report"]["file"], "fa1a.txt");
    EXPECT_EQ(doc["report"]["digest"] == digest_of(read_file(dir.path() / "fa1a.txt")),
              c.same_iteration);

    // compare, a reader of the document, says both.
    const RunResult compared = run_olgui(dir.path(), {"compare", ".", "."});
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_NE(compared.err.find("is of a run that had not ended: iteration " +
                                std::to_string(c.iteration) +
                                ", the last it finished, not an end result (the smallest gap so "
                                "far was that of iteration " +
                                std::to_string(c.best) + ")"),
              std::string::npos)
        << compared.err;
    EXPECT_EQ(compared.err.find("is not that of its iteration") != std::string::npos,
              !c.same_iteration)
        << compared.err;

    // Run to its end, the pair is whole again.
    const RunResult again = run_olgui(dir.path(), args, {"OMP_NUM_THREADS=2"});
    EXPECT_EQ(again.status, 0) << again.err;
    const auto done = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    EXPECT_EQ(done["complete"], true);
    EXPECT_EQ(done["convergence"]["best_iteration"], done["iteration"]);
    EXPECT_EQ(done["report"]["digest"], digest_of(read_file(dir.path() / "fa1a.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedRunWithResults,
    ::testing::Values(
        // SIGKILL cannot wait: between the report and the document it leaves
        // a report one iteration ahead, which the digest tells.
        PairCase{"sixth_document_renamed", {SyscallPoint::report_renamed, 12, SIGKILL}, 6, 5, true},
        PairCase{
            "seventh_report_renamed", {SyscallPoint::report_renamed, 13, SIGKILL}, 6, 5, false},
        // The others wait for the pair they came in. The files opened for
        // writing: two tried at the start, then two an iteration.
        PairCase{"sixth_document_created_terminated",
                 {SyscallPoint::report_created, 14, SIGTERM},
                 6,
                 5,
                 true},
        PairCase{"seventh_report_renaming_terminated",
                 {SyscallPoint::report_renaming, 13, SIGTERM},
                 7,
                 7,
                 true},
        PairCase{"seventh_document_renaming_interrupted",
                 {SyscallPoint::report_renaming, 14, SIGINT},
                 7,
                 7,
                 true},
        PairCase{"seventh_report_created_hung_up",
                 {SyscallPoint::report_created, 15, SIGHUP},
                 7,
                 7,
                 true}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olgui
