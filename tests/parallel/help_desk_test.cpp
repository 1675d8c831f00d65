#include "parallel/help_desk.hpp"

#include "parallel/spin.hpp"
#include "toolbox/fixpmn.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace olgui {
namespace {

// x^2 + 1, which has no root: a search for one runs all its steps. It
// takes a few microseconds, long enough for a helper to take an offer
// while the owner evaluates, and on any thread but the owner's it takes
// longer, so that an owner that reads a value before its helper has
// written it reads an old one.
struct SlowOnHelpers {
    std::thread::id owner = std::this_thread::get_id();
    mutable std::atomic<int64_t> helped{0};

    double operator()(double x) const {
        const bool helper = std::this_thread::get_id() != owner;
        if (helper) helped.fetch_add(1, std::memory_order_relaxed);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(helper ? 10 : 2);
        while (std::chrono::steady_clock::now() < until) spin_pause();
        return x * x + 1;
    }
};

// Helpers of a desk for a team of `team`, thread 0 being the owner, until
// `remaining` falls to 0: they help long searches, or anyone, as the
// workers do at the end of an age.
struct Helpers {
    HelpDesk desk;
    std::atomic<int32_t> remaining{1};
    std::vector<std::thread> threads;

    Helpers(int32_t team, bool long_searches_only) : desk(team) {
        desk.reset(team);
        for (int32_t me = 1; me < team; ++me)
            threads.emplace_back([this, me, long_searches_only] {
                uint32_t turns = 0;
                while (remaining.load(std::memory_order_acquire) > 0) {
                    if (long_searches_only) {
                        if (!desk.help_long_search(remaining, me)) spin_turn(turns);
                    } else {
                        desk.help_until_done(remaining, me);
                    }
                }
            });
    }
    void wait_for_a_helper() {
        uint32_t turns = 0;
        while (!desk.has_helper(0)) spin_turn(turns);
    }
    ~Helpers() {
        remaining.store(0, std::memory_order_release);
        for (std::thread& t : threads) t.join();
    }
};

// The owner offers two of each three points and evaluates the first; a
// helper that took one is slower than the owner, who must wait for it.
TEST(HelpDesk, OwnerWaitsForTheValuesItsHelpersTook) {
    const SlowOnHelpers f;
    Helpers helpers(2, false);
    helpers.wait_for_a_helper();
    // On a busy machine a helper may be kept from running for a while: the
    // rounds go on until it has taken enough.
    for (int32_t round = 0; round < 2000 || (f.helped.load() < 200 && round < 500000); ++round) {
        const double x[3] = {0.25 * round, 0.25 * round + 1, 0.25 * round + 2};
        double v[3] = {-1, -1, -1};
        helpers.desk.evaluate(0, f, x, v, 3);
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(v[i], x[i] * x[i] + 1) << round << ", " << i;
    }
    EXPECT_GT(f.helped.load(), 0);
}

// Long root searches in a row, with helpers that join a search once it has
// run long and leave it when it ends: every iterate must be that of the
// search alone, and some evaluations must have been made by the helpers.
TEST(HelpDesk, HelpedLongSearchesHaveEveryIterateOfTheSearchAlone) {
    const SlowOnHelpers f;
    const auto alone = [](double x) { return x * x + 1; };
    Helpers helpers(3, true);
    for (int32_t search = 0; search < 10 || (f.helped.load() < 200 && search < 1000); ++search) {
        const double x0 = 0.5 + 0.01 * search;
        FixpmnPath path_alone, path_helped;
        double x_alone = 0, x_helped = 0;
        FIXPMN(x0, {-2.0, 2.0}, alone, x_alone, {}, &path_alone);
        {
            const Helped<SlowOnHelpers> shared{f, &helpers.desk, 0};
            FIXPMN(x0, {-2.0, 2.0}, shared, x_helped, {}, &path_helped);
        }
        ASSERT_EQ(path_helped.steps, path_alone.steps) << search;
        for (int32_t i = 0; i <= path_alone.steps; ++i)
            ASSERT_EQ(path_helped.x[i], path_alone.x[i]) << search << ", step " << i;
        EXPECT_EQ(x_helped, x_alone);
    }
    EXPECT_GT(f.helped.load(), 0);
}

} // namespace
} // namespace olgui
