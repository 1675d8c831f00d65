// The grid model's path ends as soon as households whose asset choice goes
// back and forth hold its gap, and says which they are.
#include "solve/transition_case.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunResult;
using testing::ScratchDir;

// The example's grids against a pension cut, on a short path: the hours of
// the employed of a period jump with a few households' asset points, about
// 1e-5 of themselves, far above the tolerance.
TEST(GridFloor, APathHeldByFlippingChoicesEndsThereNamingThem) {
    ScratchDir dir;
    // The README's example, as make run solves it.
    const fs::path example = fs::path(OLGUI_TEST_DATA) / ".." / ".." / "examples" / "baseline";
    for (const char* name : {"base", "cut"}) {
        fs::create_directories(dir.path() / name);
        for (const char* file : {"Parameter.txt", "germanprod.txt"})
            fs::copy_file(example / file, dir.path() / name / file);
    }
    {
        std::string text;
        for (const std::string& line :
             testing::split_lines(testing::read_file(dir.path() / "cut" / "Parameter.txt")))
            text += (line.rfind("varb=", 0) == 0 ? std::string("varb=0.3") : line) + "\n";
        std::ofstream(dir.path() / "cut" / "Parameter.txt") << text;
    }
    const RunResult r = testing::run_transition(
        dir.path(), {"base", "cut", "-o", "out", "--periods", "30", "--tol", "1e-8"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("at the floor the grid's discrete choices leave"), std::string::npos)
        << r.err;
    const json d = testing::transition_document(dir.path() / "out");
    const json& c = d["convergence"];
    EXPECT_EQ(c["end"], "floor");
    const std::string words = c["floor"].get<std::string>();
    EXPECT_NE(words.find("back and forth between neighbouring asset points (period "),
              std::string::npos)
        << words;
    EXPECT_NE(r.err.find(words), std::string::npos);
    // Before the 15 path iterations without a new low a stall waits for,
    // and on the smallest gap.
    const std::vector<double> gaps = c["gaps"].get<std::vector<double>>();
    const int32_t reported = c["reported"].get<int32_t>();
    EXPECT_LT(c["iterations_run"].get<int32_t>(), reported + 15);
    EXPECT_EQ(gaps[std::size_t(reported - 1)], *std::min_element(gaps.begin(), gaps.end()));
    EXPECT_GT(c["gap"].get<double>(), 1e-6);
}

} // namespace
} // namespace olgui
