// The loop of a run to a tolerance, on a made-up economy whose gaps follow
// a script: which iteration it keeps as the best and when it gives up.
#include "driver/run.hpp"
#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace olgui {
namespace {

// Iteration q (from 1) has the capital guess kbar[q - 1] and the gap
// gap[q - 1]; past the end of the script the last `period` entries repeat,
// so the record repeats bit for bit.
struct Script {
    std::vector<double> kbar, gap;
    std::size_t period;

    std::size_t at(int32_t q) const {
        const std::size_t i = static_cast<std::size_t>(q - 1);
        if (i < gap.size()) return i;
        return gap.size() - period + (i - gap.size()) % period;
    }
};

IterationSteps scripted(const Script& script) {
    const auto nothing = [](ModelState&, Console&) {};
    IterationSteps steps{nothing, nothing, nothing, {}, [](ModelState&) {}, [](ModelState&) {}};
    steps.aggregation = [&script](ModelState& m) {
        const std::size_t i = script.at(m.q);
        m.knew = m.kbar * (1 + script.gap[i]);
        m.kq(m.q) = m.knew;
        m.nnew = m.nbar;
        m.lnew = m.lbar;
        m.taunew = m.tau;
        m.y = 1;
        m.cagg = 0;
        m.kbar = script.kbar[script.at(m.q + 1)];
    };
    return steps;
}

struct Ran {
    RunOutcome outcome;
    int32_t iterations_run;
};

Ran run_script(const Script& script) {
    testing::ScratchDir dir;
    testing::copy_case("small", dir.path());
    RunOptions options;
    options.parameter_file = (dir.path() / "Parameter.txt").string();
    options.profile_file = (dir.path() / "germanprod.txt").string();
    options.tolerance = 1e-9;
    options.max_iterations = 200;
    options.settings.threads = 1;
    ModelState m;
    Console quiet(nullptr);
    std::ostringstream notices;
    const IterationSteps steps = scripted(script);
    const RunOutcome outcome = run(m, options, steps, quiet, notices);
    EXPECT_EQ(m.q, outcome.reported) << "the state is that of the iteration reported";
    return {outcome, m.convergence.iterations_run()};
}

// A cycle of period 4 that repeats its smallest gap exactly: the first
// iteration with it stays the best, and the run ends two periods later
// instead of moving the best forward with every repeat until the limit.
TEST(ToleranceLoop, AnExactCycleKeepsItsFirstBestAndEndsTheRun) {
    const Script cycle{{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8},
                       {0.1, 0.05, 0.02, 0.01, 0.005, 0.003, 0.001, 0.004, 0.002},
                       4};
    const Ran r = run_script(cycle);
    EXPECT_EQ(r.outcome.end, RunEnd::cycling);
    EXPECT_EQ(r.outcome.reported, 7);
    EXPECT_EQ(r.iterations_run, 7 + 2 * 4);
}

// Without a cycle, a gap that does not fall for stall_iterations ends the
// run on the first of its equal smallest gaps.
TEST(ToleranceLoop, AFlatGapStallsOnItsFirstIteration) {
    const Script flat{{1.0, 1.0, 1.0}, {0.1, 0.01, 0.001}, 1};
    const Ran r = run_script(flat);
    EXPECT_EQ(r.outcome.end, RunEnd::stalled);
    EXPECT_EQ(r.outcome.reported, 3);
    EXPECT_EQ(r.iterations_run, 3 + stall_iterations);
}

} // namespace
} // namespace olgui
