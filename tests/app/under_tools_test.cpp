// The program runs under a debugger, a profiler or valgrind as it runs
// alone: it never starts itself again, which would start the tool instead.
#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace olgui {
namespace {

using namespace olgui::testing;

// How many times the OpenMP runtime started, and how long its idle threads
// spin: it lists its settings as it loads when OMP_DISPLAY_ENV is set.
TEST(UnderTools, IdleThreadsSleepUnlessTheUserChoseAPolicy) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        GTEST_SKIP() << "the tests run with a wait policy of their own";
    struct Case {
        std::string env;
        std::string setting;
    };
    const std::vector<Case> cases = {
        {"OLGUI_NO_SUCH_VARIABLE=1", "GOMP_SPINCOUNT = '0'"},
        {"OMP_WAIT_POLICY=active", "OMP_WAIT_POLICY = 'ACTIVE'"},
        {"GOMP_SPINCOUNT=1000", "GOMP_SPINCOUNT = '1000'"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        const RunResult r =
            run_olgui(dir.path(), {"--version"}, {c.env, "OMP_DISPLAY_ENV=verbose"});
        ASSERT_EQ(r.status, 0) << r.err;
        int starts = 0, found = 0;
        for (const std::string& line : split_lines(r.err)) {
            starts += line == "OPENMP DISPLAY ENVIRONMENT BEGIN";
            found += line == "  " + c.setting;
        }
        EXPECT_EQ(starts, 1) << r.err;
        EXPECT_EQ(found, 1) << r.err;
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
    EXPECT_EQ(r.err.find("=="), std::string::npos) << r.err; // valgrind's own lines
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "fa1a.txt"));
}

// Under gdb the program runs as one process image from start to end.
TEST(UnderTools, ARunUnderTheDebuggerIsOneProgram) {
    if (run_program(std::filesystem::temp_directory_path(), {"gdb", "--version"}).status != 0)
        GTEST_SKIP() << "no gdb";
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r = run_program(dir.path(), {"gdb", "-batch", "-ex", "run", "--args", OLGUI_EXE,
                                                 "--quiet", "--iterations", "1", "--threads", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("exited normally"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("is executing new program"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "fa1a.txt"));
}

} // namespace
} // namespace olgui
