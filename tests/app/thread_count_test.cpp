// The cap on the threads a run asks of the OpenMP runtime.
#include "app/thread_count.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace olgui {
namespace {

TEST(ThreadCount, CapsAtSixteenACoreAndTheRuntimesLimit) {
    const struct {
        int32_t asked;
        int cores, runtime_limit;
        int32_t threads;
        const char* why; // in the warning; empty for none
    } cases[] = {
        {8, 2, INT_MAX, 8, ""},   // more than the cores is allowed: results are the same
        {32, 2, INT_MAX, 32, ""}, // the cap itself
        {33, 2, INT_MAX, 32, "16 for each of the 2 cores"},
        {100000, 15, INT_MAX, 240, "16 for each of the 15 cores"},
        {INT32_MAX, 200000000, INT_MAX, INT32_MAX, ""}, // no overflow of 16 a core
        {8, 15, 4, 4, "OMP_THREAD_LIMIT"},
        {3, 0, INT_MAX, 3, ""}, // no cores known counts as one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.asked << " on " << c.cores << " cores");
        const ThreadCount t =
            capped_threads(c.asked, "--threads ", thread_limit(c.cores, c.runtime_limit), c.cores);
        EXPECT_EQ(t.threads, c.threads);
        if (*c.why == '\0') {
            EXPECT_EQ(t.warning, "");
        } else {
            EXPECT_EQ(t.warning.rfind("olgui: warning: --threads " + std::to_string(c.asked) +
                                          " is more threads than a run can use; running " +
                                          std::to_string(c.threads) + " (",
                                      0),
                      0u)
                << t.warning;
            EXPECT_NE(t.warning.find(c.why), std::string::npos) << t.warning;
        }
    }
}

} // namespace
} // namespace olgui
