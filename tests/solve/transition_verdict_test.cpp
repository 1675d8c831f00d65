// The verdict of a transition on records made up for it: a path is an
// equilibrium path only when both its ends met their tolerance, its path
// iterations met theirs and it has arrived at REFORM's steady state; each
// condition that fails is one line, in that order.
#include "solve/verdict.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {
namespace {

constexpr double tolerance = 1e-6;

// A steady state whose reported iteration 2 ended with `gap`, converged
// or stalled.
void make_end(SteadyState& s, RunOutcome& outcome, double gap) {
    s.record.tolerance = tolerance;
    s.record.gaps.assign(2, {});
    s.record.gaps[0].capital = 0.1;
    s.record.gaps[1].capital = gap;
    s.record.gaps[0].wmin = s.record.gaps[1].wmin = std::nan("");
    outcome = {gap < tolerance ? RunEnd::converged : RunEnd::stalled, 2};
}

struct VerdictCase {
    const char* what;
    double base_gap, reform_gap, path_gap, distance;
    std::vector<std::string> says; // the start of each line, in order
    bool longer = false;           // a longer --periods is suggested
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.what;
}

class TransitionVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(TransitionVerdict, NamesEveryConditionThatFailsInOrder) {
    const VerdictCase& c = GetParam();
    const auto run = std::make_unique<TransitionRun>();
    make_end(run->base, run->base_outcome, c.base_gap);
    make_end(run->reform, run->reform_outcome, c.reform_gap);
    TransitionResult& r = run->result;
    r.periods = 10;
    r.record.tolerance = tolerance;
    r.record.gaps = {0.01, c.path_gap};
    r.record.decided_by = {"knew/kbar - 1 of period 3", "knew/kbar - 1 of period 4"};
    r.record.reported = 2;
    r.record.end = c.path_gap < tolerance ? RunEnd::converged : RunEnd::limit;
    r.arrival = {c.distance, "kbar of period 10"};
    const std::vector<std::string> lines = transition_findings(*run, "base", "cut", "the files");
    ASSERT_EQ(lines.size(), c.says.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(c.says[i], 0), 0u) << lines[i];
    const bool longer =
        !lines.empty() && lines.back().find("give a longer --periods") != std::string::npos;
    EXPECT_EQ(longer, c.longer);
}

const std::string base_missed = "the steady state of base missed its tolerance 1e-06 (gap 7.0e-01 "
                                "at iteration 2): the path starts from no equilibrium";
const std::string reform_missed = "the steady state of cut missed its tolerance 1e-06 (gap 3.0e-06 "
                                  "at iteration 2): the path ends in no equilibrium";
const std::string path_missed = "tolerance 1e-06 not met by the path: stopped at the limit";
const std::string short_path =
    "the path has not arrived at the reform's steady state by period 10: "
    "kbar of period 10 is 1.9e-02 from it (tolerance 1e-06)";

INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionVerdict,
    ::testing::Values(
        VerdictCase{"equilibrium", 5e-7, 5e-7, 5e-7, 5e-7, {}},
        // Both ends far from their fixed points, the path between them
        // converged and arrived: still no equilibrium path.
        VerdictCase{"ends_missed", 0.7, 3e-6, 5e-7, 5e-7, {base_missed, reform_missed}},
        VerdictCase{"path_missed", 5e-7, 5e-7, 2e-5, 5e-7, {path_missed}},
        VerdictCase{"too_short", 5e-7, 5e-7, 5e-7, 0.019, {short_path}, true},
        // A path that missed its own tolerance is not told to be longer.
        VerdictCase{
            "all", 0.7, 3e-6, 2e-5, 0.019, {base_missed, reform_missed, path_missed, short_path}}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace olgui
