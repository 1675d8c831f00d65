/*
 * Builds the text report of a small model, splits it into lines and checks what stands on which
 * line, then checks that writing a file again leaves nothing of the old one. The layout is fixed
 * except for the asset distribution, which takes one line per grid point, so the positions after
 * it are written as a number plus nk.
 */
#include "report/report.hpp"

#include "model_fixture.hpp"
#include "report/fields.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace olgui {
namespace {

// The newline that ends the text does not produce an extra empty line, so the size is the number
// of lines printed.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The report of iteration 7 of the fixture, from its own distribution.
std::vector<std::string> report_of(int32_t nk, double welfare) {
    testing::SmallModel m = testing::small_model(nk, 3);
    testing::fill_policies(m);
    IterationResult r = testing::result_of(m, 7);
    r.stats.welfare = welfare;
    ConvergenceRecord record;
    record.planned = 20;
    // Only entry 7 holds a capital stock. Entries 8 to 20 are planned but not in the vector, and
    // must be printed as 0.0000 like the zeros before.
    record.kq = {0, 0, 0, 0, 0, 0, r.agg.knew};
    const RunInputs inputs;
    return lines_of(report_text({m.par, m.grid, inputs, r, record}, "stamp"));
}

class Report : public ::testing::TestWithParam<int32_t> {};

TEST_P(Report, LinesAndLayout) {
    const int32_t nk = GetParam();
    const std::vector<std::string> r = report_of(nk, -500);
    // The last line read below is 484 + nk + 20 = 504 + nk, so a shorter report has to stop here.
    ASSERT_EQ(r.size(), 504u + nk);
    auto line = [&](int32_t n) { return r[n - 1]; }; // numbered from 1
    EXPECT_EQ(line(1), "stamp" + std::string(45, ' '));
    EXPECT_EQ(line(2).size(), 100u);
    EXPECT_EQ(line(3), " ");
    EXPECT_EQ(line(15), "q          7");
    EXPECT_EQ(line(20), "welfare= -500.00000");
    EXPECT_EQ(line(31), "distribution of assets");
    // The 18 characters are the label (6), the index (4) and the grid value (8), which is i - 1 on
    // the fixture's grid. The mass after them is not compared.
    for (int32_t i = 1; i <= nk; ++i)
        EXPECT_EQ(line(32 + i).substr(0, 18), "i,k,gk" + integer(i, 4) + fixed(i - 1, 8, 4));
    EXPECT_EQ(line(33).substr(0, 10), "i,k,gk   1");
    EXPECT_EQ(line(33 + nk), "consumption-age profile");
    EXPECT_EQ(line(35 + nk).size(), 14u);
    EXPECT_EQ(line(35 + nk).substr(0, 5), "   1~");
    EXPECT_EQ(line(242 + nk), "age, productivity, labor");
    // State 1 first, all ages, with no hours; then state 2.
    for (int32_t t = 1; t <= 40; ++t)
        EXPECT_EQ(line(242 + nk + t), integer(t, 4) + "~   1~  0.0000|");
    // Some ages may have no hours in state 2, so it is enough that one line differs from the line
    // for zero hours.
    int32_t working = 0;
    for (int32_t t = 1; t <= 40; ++t) {
        EXPECT_EQ(line(282 + nk + t).substr(0, 10), integer(t, 4) + "~   2~");
        working += line(282 + nk + t) != integer(t, 4) + "~   2~  0.0000|";
    }
    EXPECT_GT(working, 0);
    EXPECT_EQ(line(443 + nk), "labor-age profile");
    EXPECT_EQ(line(484 + nk), "convergence of capital stock");
    for (int32_t i = 1; i <= 20; ++i) {
        const std::string head = "q,kq" + integer(i, 4);
        EXPECT_EQ(line(484 + nk + i).substr(0, 8), head);
        if (i != 7) {
            EXPECT_EQ(line(484 + nk + i), head + "  0.0000");
        }
    }
    EXPECT_NE(line(491 + nk), "q,kq   7  0.0000");
}

// Two sizes, so that a position which forgets to move with nk cannot fit both.
INSTANTIATE_TEST_SUITE_P(AssetPoints, Report, ::testing::Values(3, 5));

TEST(Report, FileIsReplacedNotAppendedTo) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("olgui-report-" + std::to_string(::getpid()));
    // Process numbers are reused, so an earlier run may have left a directory of this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "fa1a.txt").string();
    // Much longer than the second text, so that writing over it in place would leave a visible
    // tail.
    replace_file(path, std::string(1000, 'x') + "\n");
    replace_file(path, "short\n");
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "short\n");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    // No temporary or backup file may remain beside the report.
    EXPECT_EQ(files, 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace olgui
