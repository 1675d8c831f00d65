#include "household/workers.hpp"

#include "household/retirees.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace olgui {
namespace {

using testing::small_model;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

TEST(Workers, EmployedWorkExactlyTheFixedHoursInScenarios3And4) {
    for (const int32_t scen : {2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "scenario " << scen);
        const bool fixed = scen == 3 || scen == 4;
        ModelState m = small_model(4, 2);
        m.scen = scen;
        m.labor0 = 0.35;
        Console quiet(nullptr);
        solve_retirees(m, quiet);
        solve_workers(m, quiet);
        int64_t recorded = 0, at_labor0 = 0;
        for (int32_t it = 1; it <= ModelState::nw; ++it)
            for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
                for (int32_t il = 1; il <= m.nl; ++il)
                    for (int32_t ia = 1; ia <= m.nk; ++ia) {
                        if (!(m.v(ia, il, ie, it) > m.neginf)) continue;
                        const double l = m.lopt(ia, il, ie, it);
                        if (ie == 1) {
                            ASSERT_EQ(l, 0.0);
                            continue;
                        }
                        ++recorded;
                        at_labor0 += l == m.labor0;
                    }
        EXPECT_GT(recorded, 0);
        if (fixed) {
            EXPECT_EQ(at_labor0, recorded);
            EXPECT_EQ(m.counters.root_searches, 0);
        } else {
            EXPECT_LT(at_labor0, recorded);
            EXPECT_GT(m.counters.root_searches, 0);
        }
    }
}

// Columns shared among threads are cut into stretches searched from
// guessed starts, checked in whatever order the stretches finish, with
// idle threads evaluating for busy ones, and root searches made before
// their cells come up: none of it may change a bit. Two iterations, as the
// second orders the work by the first one's costs and searches ahead from
// its results, with another interest rate, so that many of its guessed
// starts are wrong.
TEST(Workers, SameResultsOnAnyNumberOfThreads) {
    auto solve = [](int32_t threads) {
        ModelState m = small_model(30, 4);
        m.settings.threads = threads;
        Console quiet(nullptr);
        for (int32_t q = 1; q <= 2; ++q) {
            m.q = q;
            m.r = q == 1 ? 0.02 : 0.035;
            solve_retirees(m, quiet);
            solve_workers(m, quiet);
        }
        return m;
    };
    const ModelState one = solve(1);
    for (const int32_t threads : {2, 5, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const ModelState m = solve(threads);
        EXPECT_GT(m.counters.searches_found_ahead, 0);
        for (int64_t i = 0; i < one.v.size(); ++i) {
            ASSERT_TRUE(testing::same_bits(m.v.data()[i], one.v.data()[i])) << i;
            ASSERT_TRUE(testing::same_bits(m.lopt.data()[i], one.lopt.data()[i])) << i;
            ASSERT_EQ(m.kopt.data()[i], one.kopt.data()[i]) << i;
            ASSERT_EQ(m.copt.data()[i], one.copt.data()[i]) << i;
        }
    }
}

// The progress block goes out while the other threads wait; a console that
// fails there must end the phase with its exception, not the program.
TEST(Workers, ConsoleFailureOnAnyNumberOfThreadsEndsThePhaseWithIt) {
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        ModelState m = small_model(6, 2);
        m.settings.threads = threads;
        Console quiet(nullptr);
        solve_retirees(m, quiet);
        Console failing(nullptr, [](Phase phase, int32_t, int32_t age) {
            if (phase == Phase::workers && age == 30) throw std::runtime_error("console gone");
        });
        EXPECT_THROW(solve_workers(m, failing), std::runtime_error);
    }
}

// With alp = 0 the capital output coefficients are plain quotients: the
// retirees' knew / nnew = 6 and the workers' knew / nbar = 3.
class ProgressBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        m = small_model(3, 2);
        m.alp = 0;
        m.knew = 1.5;
        m.nnew = 0.25;
        m.nbar = 0.5;
    }
    ModelState m;
};

TEST_F(ProgressBlocks, TextOfEveryAge) {
    testing::CapturedConsole out;
    Console console(out.stream());
    solve_retirees(m, console);
    solve_workers(m, console);
    const std::vector<std::string> lines = lines_of(out.text());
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
    m.time0 = 0; // the clock has passed it
    testing::CapturedConsole out;
    Console console(out.stream());
    solve_retirees(m, console);
    solve_workers(m, console);
    const std::vector<std::string> lines = lines_of(out.text());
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
