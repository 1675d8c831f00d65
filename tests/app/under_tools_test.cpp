// The program runs under a debugger, a profiler or valgrind as it runs
// alone: it never starts itself again, which would start the tool instead.
#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace olgui {
namespace {

using namespace olgui::testing;

// How many times the OpenMP runtime started, and with which wait policy:
// it lists its settings as it loads when OMP_DISPLAY_ENV is set.
TEST(UnderTools, IdleThreadsSleepUnlessTheUserChoseAPolicy) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        GTEST_SKIP() << "the tests run with a wait policy of their own";
    struct Case {
        std::vector<std::string> env;
        std::string policy;
    };
    const std::vector<Case> cases = {
        {{}, "'PASSIVE'"},
        {{"OMP_WAIT_POLICY=active"}, "'ACTIVE'"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.env));
        std::vector<std::string> env = c.env;
        env.push_back("OMP_DISPLAY_ENV=true");
        const RunResult r = run_olgui(dir.path(), {"--version"}, env);
        ASSERT_EQ(r.status, 0) << r.err;
        int starts = 0;
        for (const std::string& line : split_lines(r.err)) {
            if (line.find("OMP_WAIT_POLICY =") == std::string::npos) continue;
            ++starts;
            EXPECT_NE(line.find(c.policy), std::string::npos) << line;
        }
        EXPECT_EQ(starts, 1) << r.err;
    }
}

TEST(UnderTools, ARunUnderValgrindEndsCleanly) {
    if (run_program(std::filesystem::temp_directory_path(), {"valgrind", "--version"}).status != 0)
        GTEST_SKIP() << "no valgrind";
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r = run_program(dir.path(), {"valgrind", "--error-exitcode=1", "-q", OLGUI_EXE,
                                                 "--quiet", "--iterations", "1", "--threads", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "fa1a.txt"));
}

} // namespace
} // namespace olgui
