// When a run to a tolerance ends and which iteration it ends on, for
// scripted records of gaps and capital.
#include "model/convergence.hpp"
#include "solve/tolerance_stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace olgui {
namespace {

// Iteration q (from 1) has the capital capital[q - 1] and the gap
// gap[q - 1]; past the end of the script its last `period` entries
// repeat, bit for bit.
struct Script {
    std::vector<double> capital, gap;
    std::size_t period;

    std::size_t at(int32_t q) const {
        const std::size_t i = static_cast<std::size_t>(q - 1);
        if (i < gap.size()) return i;
        return gap.size() - period + (i - gap.size()) % period;
    }
};

struct Stopped {
    RunEnd end;
    int32_t best, iterations;
};

// The results document names the best iteration from the record alone; it
// must be the one the stop keeps, after every iteration.
Stopped run_script(const Script& script, double tolerance, int32_t max_iterations) {
    ToleranceStop stop(tolerance, max_iterations, stall_iterations, least_progress);
    std::vector<double> capital;
    ConvergenceRecord record;
    for (int32_t q = 1;; ++q) {
        const std::size_t i = script.at(q);
        capital.push_back(script.capital[i]);
        IterationGaps gaps;
        gaps.capital = script.gap[i];
        record.gaps.push_back(gaps);
        const std::optional<RunEnd> end = stop.after(q, script.gap[i], capital);
        EXPECT_EQ(best_iteration(record), stop.best()) << "after iteration " << q;
        if (end) return {*end, stop.best(), q};
    }
}

TEST(ToleranceStop, EndsOnTheFirstOfItsSmallestGaps) {
    const struct {
        const char* what;
        Script script;
        int32_t max_iterations;
        Stopped expected;
    } cases[] = {
        // A cycle of period 4 that repeats its smallest gap exactly: the
        // first iteration with it stays the best, and the run ends two
        // periods later instead of moving the best forward with every
        // repeat until the limit.
        {"an exact cycle",
         {{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8},
          {0.1, 0.05, 0.02, 0.01, 0.005, 0.003, 0.001, 0.004, 0.002},
          4},
         200,
         {RunEnd::cycling, 7, 7 + 2 * 4}},
        // Settled capital is no cycle: a gap that no longer falls ends the
        // run stall_iterations after the first of its equal smallest gaps.
        {"a flat gap",
         {{1.0, 1.0, 1.0}, {0.1, 0.01, 0.001}, 1},
         200,
         {RunEnd::stalled, 3, 3 + stall_iterations}},
        {"the limit first", {{1.0, 1.1, 1.2}, {0.1, 0.01, 0.001}, 1}, 10, {RunEnd::limit, 3, 10}},
        {"below the tolerance",
         {{1.0, 1.1, 1.2, 1.3}, {0.1, 0.2, 1e-10, 1e-12}, 1},
         200,
         {RunEnd::converged, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Stopped s = run_script(c.script, 1e-9, c.max_iterations);
        EXPECT_EQ(s.end, c.expected.end);
        EXPECT_EQ(s.best, c.expected.best);
        EXPECT_EQ(s.iterations, c.expected.iterations);
    }
}

// A cycle whose smallest gap creeps down by rounding at every repeat is
// still a cycle: it ends two periods after its first low, not at the limit,
// while the best iteration is the smallest gap, the last repeat. A run told
// to go on after it looks for the cycle afresh from there.
TEST(ToleranceStop, ACyclingRecordEndsWhateverItsGapsCreepAndGoesOnWhenTold) {
    const std::vector<double> capital = {1.0, 1.1, 1.2, 1.3}, gaps = {4e-3, 3e-3, 2e-3, 1e-3};
    const struct {
        const char* what;
        int32_t go_on_after; // 0: not told
        RunEnd end;
        int32_t iterations;
    } cases[] = {
        {"ended by the cycle", 0, RunEnd::cycling, 4 + 2 * 4},
        {"told to go on after it", 12, RunEnd::cycling, 12 + 2 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToleranceStop stop(1e-9, 200, stall_iterations, least_progress);
        std::vector<double> record;
        double creep = 1;
        for (int32_t q = 1; q <= 200; ++q) {
            const std::size_t i = std::size_t(q - 1) % 4;
            record.push_back(capital[i]);
            if (i == 3) creep *= 1 - 1e-6;
            const std::optional<RunEnd> end = stop.after(q, gaps[i] * creep, record);
            if (end && q == c.go_on_after) {
                stop.go_on_after(q);
                continue;
            }
            if (!end) continue;
            EXPECT_EQ(*end, c.end);
            EXPECT_EQ(q, c.iterations);
            EXPECT_EQ(stop.best(), q - q % 4); // the last repeat of the low
            break;
        }
    }
}

// The iteration a run to a tolerance would end on, were it stopped now.
TEST(BestIteration, IsTheSmallestGapTheFirstOfEqualOnes) {
    const double nan = std::nan("");
    const struct {
        std::vector<double> gaps;
        int32_t best;
    } cases[] = {
        {{}, 0},
        {{0.3, 0.1, 0.2}, 2},
        {{0.3, -0.1, 0.1}, 2}, // by absolute value
        {{0.3, 0.1, 0.2, 0.1}, 2},
        {{nan, 0.5, nan}, 2},
        {{nan}, 0},
        {{0.2, std::numeric_limits<double>::infinity()}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.gaps));
        ConvergenceRecord record;
        for (const double g : c.gaps) record.gaps.push_back({g, 0, 0, 0, 0, 0});
        EXPECT_EQ(best_iteration(record), c.best);
    }
}

} // namespace
} // namespace olgui
