#include "sweep/runner.hpp"

#include <gtest/gtest.h>

namespace olgui::sweep {
namespace {

TEST(SweepRunner, FailureMessageIsTheProgramsLastOwnLine) {
    const struct {
        const char* errors;
        const char* message;
    } cases[] = {
        {"Error: Variable b not found in file Parameter.txt!\nError: File not found\n"
         "olgui: run stopped in iteration 7: kbar = nan is not a finite number\n",
         "run stopped in iteration 7: kbar = nan is not a finite number"},
        {"olgui: first\nolgui: second\r\nError: notice after it\n\n", "second"},
        {"terminate called after throwing\nAborted\n", "Aborted"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_message(c.errors), c.message) << c.errors;
}

TEST(SweepRunner, PoolFillsTheCoresWithoutOversubscribing) {
    const struct {
        int cores;
        std::size_t todo;
        int jobs, threads;
        int expected_jobs, expected_threads;
    } cases[] = {
        {15, 4, 0, 0, 4, 3},   {15, 100, 0, 0, 15, 1}, {4, 6, 0, 0, 4, 1},   {8, 1, 0, 0, 1, 8},
        {8, 0, 0, 0, 1, 8},    {15, 100, 0, 4, 3, 4},  {2, 100, 0, 4, 1, 4}, {15, 2, 0, 4, 2, 4},
        {16, 100, 4, 0, 4, 4}, {16, 2, 8, 0, 8, 8},    {4, 100, 8, 0, 8, 1}, {4, 100, 3, 5, 3, 5},
    };
    for (const auto& c : cases) {
        const PoolSize size = plan_pool(c.cores, c.todo, c.jobs, c.threads);
        EXPECT_EQ(size.jobs, c.expected_jobs) << c.cores << " " << c.todo << " " << c.jobs;
        EXPECT_EQ(size.threads, c.expected_threads) << c.cores << " " << c.todo << " " << c.jobs;
    }
}

} // namespace
} // namespace olgui::sweep
