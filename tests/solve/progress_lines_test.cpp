// The progress lines of a steady-state iteration, as the households'
// solve tells the progress where it has got to.
#include "solve/progress_lines.hpp"

#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olgui {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// With alp = 0 the capital output coefficients are plain quotients: the
// retirees' knew / nnew = 6 and the workers' knew / nbar = 3.
class ProgressBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        m = testing::small_model(3, 2);
        m.par.alp = 0;
    }
    // The blocks of the households' solve of iteration 1, with the clock
    // at `time0`.
    std::vector<std::string> blocks(float time0) {
        testing::CapturedConsole out;
        Console console(out.stream());
        std::string runtime(256, ' ');
        ProgressLines lines(console, m.par, time0, runtime);
        lines.begin({1, 1.5, 0.25, 0.5, m.prices.r, m.prices.gtr});
        m.solve(&lines);
        return lines_of(out.text());
    }
    testing::SmallModel m;
};

TEST_F(ProgressBlocks, TextOfEveryAge) {
    const std::vector<std::string> lines = blocks(1.0e9f); // the clock never reaches it
    ASSERT_EQ(lines.size(), 19u * 6 + 40u * 10);
    const std::vector<std::string> retirees = {
        " Compute Value Function of Retired",
        " Iteration q:             1",
        " iteration i+t:           59",
        " knew:      1.50000000000000     ",
        " capital output coefficient:    6.00000000000000     ",
        " r:      2.00000000000000E-002",
    };
    const std::vector<std::string> workers = {
        " Compute Value Function of the Worker",
        " Iteration q:             1",
        " iteration t:           40",
        " knew:      1.50000000000000     ",
        " nnew:     0.250000000000000     ",
        " capital output coefficient:    3.00000000000000     ",
        " r:      2.00000000000000E-002",
        " gtr:      1.00000000000000E-002",
        " theta:     0.600000000000000     ",
        " scen:            1",
    };
    for (std::size_t i = 0; i < retirees.size(); ++i) EXPECT_EQ(lines[i], retirees[i]);
    for (std::size_t i = 0; i < workers.size(); ++i) EXPECT_EQ(lines[19 * 6 + i], workers[i]);
    // The ages count down to the youngest of each phase.
    EXPECT_EQ(lines[18 * 6 + 2], " iteration i+t:           41");
    EXPECT_EQ(lines[19 * 6 + 39 * 10 + 2], " iteration t:            1");
}

TEST_F(ProgressBlocks, RuntimeLineCarriesTheWholeText) {
    const std::vector<std::string> lines = blocks(0); // the clock has passed it
    ASSERT_EQ(lines.size(), 19u * 7 + 40u * 11);
    for (std::size_t i = 6; i < 19 * 7; i += 7) {
        EXPECT_EQ(lines[i].rfind(" Runtime: ", 0), 0u) << "line " << i;
        EXPECT_EQ(lines[i].size(), 10u + 256);
    }
    for (std::size_t i = 19 * 7 + 10; i < lines.size(); i += 11) {
        EXPECT_EQ(lines[i].rfind(" Runtime: ", 0), 0u) << "line " << i;
        EXPECT_EQ(lines[i].size(), 10u + 256);
    }
}

} // namespace
} // namespace olgui
