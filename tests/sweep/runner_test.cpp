#include "sweep/runner.hpp"

#include "end_to_end.hpp"
#include "toolbox/replace_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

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

// A pool that fails (here: a status that cannot be written, as on a full
// disk) stops the runs under way and waits for them before it gives up.
TEST(SweepRunner, AFailingPoolStopsItsRunsFirst) {
    namespace fs = std::filesystem;
    olgui::testing::ScratchDir root;
    const fs::path program = root.path() / "fake olgui";
    // Called as olgui -C DIR ...: it notes its process id and waits.
    std::ofstream(program) << "#!/bin/sh\necho $$ > \"$2/pid\"\nexec sleep 60\n";
    fs::permissions(program, fs::perms::owner_all);
    std::vector<Scenario> scenarios(2);
    for (std::size_t i = 0; i < 2; ++i) {
        scenarios[i].index = i + 1;
        scenarios[i].name = scenario_name(i + 1, 2);
        scenarios[i].dir = root.path() / scenarios[i].name;
        fs::create_directory(scenarios[i].dir);
    }
    // The second's status cannot replace a folder that is not empty.
    fs::create_directories(scenarios[1].dir / files::status / "x");
    std::ostringstream log;
    Progress progress(log, false, true, 2, [] { return 0.0; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(run_pool({&scenarios[0], &scenarios[1]}, {program.string(), 1, {3}}, 2, progress),
                 FileWriteError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The first run was started, stopped and reaped: its process is gone.
    const fs::path pid_file = scenarios[0].dir / "pid";
    for (int i = 0; i < 100 && !fs::exists(pid_file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fs::exists(pid_file) && fs::file_size(pid_file) > 0) {
        const pid_t pid = std::stoi(olgui::testing::read_file(pid_file));
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

} // namespace
} // namespace olgui::sweep
