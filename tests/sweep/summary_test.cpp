/*
 * Checks how a sweep's summary turns scenario folders into CSV text: the quoting of fields, the
 * printing of doubles, and the rows and counts build_summary gives for folders in different
 * states. No program is run here. The fixture builds four scratch folders by hand, with status and
 * results files, and hands them over as Scenario records. Expected rows are mostly compared as
 * whole lines, so column order and the number of commas are held fixed too. SetUp runs anew for
 * each fixture test, so a test may delete files from the folders.
 */
#include "sweep/summary.hpp"

#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace olgui::sweep {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A comma, a quote, a line break or a leading space brings the quotes; the semicolon and inner
// spaces of the third case do not. A quote inside a quoted field is doubled, so a message ending
// in "0.99x" ends in three quotes: two for the inner one, one that closes the field.
TEST(SweepSummary, FieldsAreQuotedOnlyWhenCsvNeedsIt) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"0.5", "0.5"},
        {"", ""},
        {"nk = 1 is too small; a grid needs at least 2 points",
         "nk = 1 is too small; a grid needs at least 2 points"},
        {"cannot write a,b: No space", "\"cannot write a,b: No space\""},
        {"the value of b is not a number: \"0.99x\"",
         "\"the value of b is not a number: \"\"0.99x\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" padded", "\" padded\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field);
}

// The values include the smallest subnormal and the largest finite double, where a fixed number of
// decimals would lose the value. The comparison is exact, with no tolerance.
TEST(SweepSummary, NumbersReadBackToTheSameDouble) {
    for (const double v : {0.0372058264081751, 1.0 / 3, -3.420736219883661, 1e-300, 5e-324,
                           1.7976931348623157e308, 0.1, 2.0, -0.0}) {
        const std::string text = csv_number(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        // -0.0 == 0.0 holds, so the equality above cannot tell a lost minus sign; the sign bit
        // can.
        EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(v)) << text;
    }
    EXPECT_EQ(csv_number(0.5), "0.5");
    // CSV has no agreed spelling for NaN or infinity, so both become an empty cell.
    EXPECT_EQ(csv_number(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(csv_number(std::numeric_limits<double>::infinity()), "");
}

// Four folders as runs leave them: finished, failed, never run, run for
// other inputs.
struct SummaryFolders : ::testing::Test {
    testing::ScratchDir root;
    std::vector<Scenario> scenarios;

    void SetUp() override {
        for (std::size_t i = 1; i <= 4; ++i) {
            Scenario s;
            s.index = i;
            s.name = scenario_name(i, 4);
            s.dir = root.path() / s.name;
            // The fingerprints f1 to f4 are what the status files below are matched against.
            s.fingerprint = "f" + std::to_string(i);
            fs::create_directory(s.dir);
            std::ofstream(s.dir / files::scenario_marker);
            scenarios.push_back(s);
        }
        json results = json::object();
        // Results count up in eighths, 0.125, 0.25, 0.375 and so on. Eighths are exact in binary,
        // so the expected rows can spell them out in a few digits, and a swapped column shows at
        // once.
        double v = 1;
        for (const auto& key : summary_results()) results[key] = v++ / 8;
        results["wmin"] = nullptr; // not a finite number
        results["top_grid_share"] = 0.0625;
        const json doc = {
            {"iteration", 3},
            {"iterations", 3},
            {"fingerprint", "f1"},
            {"results", results},
            {"convergence",
             {{"knew", {2.0, 1.75, 1.5}}, {"gap", {0.5, 0.25, 0.125}}, {"converged", false}}}};
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test reads it.
        std::ofstream(scenarios[0].dir / files::results) << doc.dump();
        write_status(scenarios[0].dir, {"f1", 0, ""});
        write_status(scenarios[1].dir, {"f2", 2, "Parameter.txt: nk = 1 is too small, see"});
        // Status 0 under a fingerprint other than f4: the fourth folder must not pass for
        // finished.
        write_status(scenarios[3].dir, {"other inputs", 0, ""});
    }
};

TEST_F(SummaryFolders, OneRowPerScenarioWithItsStatusAndResults) {
    const Summary s = build_summary(
        {"theta", "nk"}, {{"0.4", "30"}, {"0.4", "1"}, {"0.5", "30"}, {"0.5", "1"}}, scenarios);
    const std::vector<std::string> lines = testing::split_lines(s.text);
    ASSERT_EQ(lines.size(), 5u) << s.text;
    EXPECT_EQ(lines[0],
              "index,theta,nk,status,r,w,knew,kbar,nnew,wmin,tau,ginik,ginieff,giniy,"
              "urate,welfare,gexp,kq_change,converged,gap,welfare_consumption,welfare_leisure,"
              "cev_vs_first,top_grid_share,"
              "message");
    // kq_change is the last step of knew, 1.5 - 1.75 = -0.25, and gap is the last of its list,
    // 0.125. The null wmin leaves its cell empty, as do the welfare columns the document lacks.
    EXPECT_EQ(lines[1], "1,0.4,30,0,0.125,0.25,0.375,0.5,0.625,,0.875,1,1.125,1.25,1.375,1.5,"
                        "1.625,-0.25,false,0.125,,,,0.0625,");
    EXPECT_EQ(lines[2],
              "2,0.4,1,2,,,,,,,,,,,,,,,,,,,,,\"Parameter.txt: nk = 1 is too small, see\"");
    EXPECT_EQ(lines[3], "3,0.5,30,,,,,,,,,,,,,,,,,,,,,,not run");
    EXPECT_EQ(lines[4], "4,0.5,1,,,,,,,,,,,,,,,,,,,,,,not run with these inputs");
    EXPECT_EQ(s.counts.finished, 1u);
    EXPECT_EQ(s.counts.failed, 1u);
    // The folder without a status and the one run for other inputs both count as missing.
    EXPECT_EQ(s.counts.missing, 2u);
}

// The summary a sweep writes as it starts: what it is about to run has no
// results yet, even where the folder still holds those of an earlier run.
TEST_F(SummaryFolders, PendingRowsHoldNoResults) {
    const Summary s = build_summary({"theta"}, {{"0.4"}, {"0.4"}, {"0.5"}, {"0.5"}}, scenarios,
                                    {true, false, true, false});
    const std::vector<std::string> lines = testing::split_lines(s.text);
    ASSERT_EQ(lines.size(), 5u) << s.text;
    EXPECT_EQ(lines[1], "1,0.4,,,,,,,,,,,,,,,,,,,,,,pending");
    // Scenario 2 is not pending, so its row still begins with the status 2 read from its folder.
    EXPECT_EQ(lines[2].rfind("2,0.4,2,", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "3,0.5,,,,,,,,,,,,,,,,,,,,,,pending");
    // The one finished folder is among the pending ones and so is not counted.
    EXPECT_EQ(s.counts.finished, 0u);
}

// Status 0 stays in the row, but the count goes to failed, which makes two with scenario 2. With
// no swept keys the status follows the index directly.
TEST_F(SummaryFolders, FinishedStatusWithoutResultsIsAFailure) {
    fs::remove(scenarios[0].dir / files::results);
    const Summary s = build_summary({}, {{}, {}, {}, {}}, scenarios);
    EXPECT_EQ(testing::split_lines(s.text)[1],
              "1,0,,,,,,,,,,,,,,,,,,,,,results.json is missing or unreadable");
    EXPECT_EQ(s.counts.finished, 0u);
    EXPECT_EQ(s.counts.failed, 2u);
}

} // namespace
} // namespace olgui::sweep
