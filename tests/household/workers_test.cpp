#include "household/workers.hpp"

#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace olgui {
namespace {

using testing::small_model;
using testing::SmallModel;

TEST(Workers, EmployedWorkExactlyTheFixedHoursInScenarios3And4) {
    for (const int32_t scen : {2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "scenario " << scen);
        const bool fixed = scen == 3 || scen == 4;
        SmallModel m = small_model(4, 2);
        m.par.scen = scen;
        m.par.labor0 = 0.35;
        m.solve();
        int64_t recorded = 0, at_labor0 = 0;
        for (int32_t it = 1; it <= nw; ++it)
            for (int32_t ie = 1; ie <= ne; ++ie)
                for (int32_t il = 1; il <= m.grid.nl; ++il)
                    for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                        if (!(m.sol.v(ia, il, ie, it) > neginf)) continue;
                        const double l = m.sol.lopt(ia, il, ie, it);
                        if (ie == 1) {
                            ASSERT_EQ(l, 0.0);
                            continue;
                        }
                        ++recorded;
                        at_labor0 += l == m.par.labor0;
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
        SmallModel m = small_model(30, 4);
        m.settings.threads = threads;
        for (int32_t q = 1; q <= 2; ++q) {
            m.prices.r = q == 1 ? 0.02 : 0.035;
            m.solve();
        }
        return m;
    };
    const SmallModel one = solve(1);
    for (const int32_t threads : {2, 5, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const SmallModel m = solve(threads);
        EXPECT_GT(m.counters.searches_found_ahead, 0);
        for (int64_t i = 0; i < one.sol.v.size(); ++i) {
            ASSERT_TRUE(testing::same_bits(m.sol.v.data()[i], one.sol.v.data()[i])) << i;
            ASSERT_TRUE(testing::same_bits(m.sol.lopt.data()[i], one.sol.lopt.data()[i])) << i;
            ASSERT_EQ(m.sol.kopt.data()[i], one.sol.kopt.data()[i]) << i;
            ASSERT_EQ(m.sol.copt.data()[i], one.sol.copt.data()[i]) << i;
        }
    }
}

// The progress is told while the other threads wait; a display that fails
// there must end the solve with its exception, not the program.
TEST(Workers, ProgressFailureOnAnyNumberOfThreadsEndsTheSolveWithIt) {
    struct Failing final : Progress {
        void reached(Phase phase, int32_t age) override {
            if (phase == Phase::workers && age == 30) throw std::runtime_error("console gone");
        }
    };
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        SmallModel m = small_model(6, 2);
        m.settings.threads = threads;
        Failing failing;
        EXPECT_THROW(m.solve(&failing), std::runtime_error);
    }
}

} // namespace
} // namespace olgui
