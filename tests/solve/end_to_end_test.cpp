// Whole runs against reports and console output computed for the same
// inputs by an independent implementation of the model.
#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace olgui {
namespace {

using namespace olgui::testing;

// The console without its "Runtime: " lines, which depend on the clock.
std::vector<std::string> console_without_runtime(const std::string& text) {
    std::vector<std::string> lines;
    for (auto& l : split_lines(text))
        if (l.rfind(" Runtime: ", 0) != 0) lines.push_back(l);
    return lines;
}

// Lines 1 and 2 of the report hold the date and the run time.
std::vector<std::string> report_body(const std::string& text) {
    auto lines = split_lines(text);
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

void expect_same_lines(const std::vector<std::string>& got, const std::vector<std::string>& want,
                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": line counts differ";
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && shown < 5; ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << what << " line " << i + 1 << ":\n  got:  " << got[i]
                          << "\n  want: " << want[i];
            ++shown;
        }
}

struct Case {
    std::string name;
    std::string threads;
    bool converged; // the gap of the 20th iteration is below 1e-6
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " on " << c.threads << " threads";
}

class EndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEnd, ReportAndConsoleMatchTheIndependentResults) {
    const Case& c = GetParam();
    ScratchDir dir;
    copy_case(c.name, dir.path());
    const RunResult r = run_olgui(dir.path(), {}, {"OMP_NUM_THREADS=" + c.threads});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard error says only that the run has not converged, where it has not.
    if (c.converged) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.err.rfind("olgui: not converged after 20 iterations: ", 0), 0u) << r.err;
        EXPECT_EQ(split_lines(r.err).size(), 1u) << r.err;
    }
    expect_same_lines(report_body(read_file(dir.path() / "fa1a.txt")),
                      report_body(read_file(dir.path() / "fa1a.expected")), "fa1a.txt");
    expect_same_lines(console_without_runtime(r.out),
                      console_without_runtime(read_file(dir.path() / "console.expected")),
                      "console");
}

// The small case twice, on one and on three threads: the results may not
// depend on how the work is shared out.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd,
                         ::testing::Values(Case{"small", "1", true}, Case{"small", "3", true},
                                           Case{"scen3", "2", false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name + "_threads_" + info.param.threads;
                         });

} // namespace
} // namespace olgui
