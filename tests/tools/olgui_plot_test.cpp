// tools/olgui-plot on a results document that the program has just written.
#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace olgui {
namespace {

using namespace olgui::testing;
namespace fs = std::filesystem;

// The script's exit status; its output goes to `log`.
int run_plot(const std::string& args, const fs::path& log) {
    const std::string command =
        "'" OLGUI_PLOT "' " + args + " > '" + log.string() + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OlguiPlot, DrawsEveryFigureAsPngAndPdf) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r = run_olgui(dir.path(), {"--quiet", "--iterations", "2", "--json", "r.json"},
                                  {"OMP_NUM_THREADS=2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path out = dir.path() / "my figures";
    const fs::path log = dir.path() / "plot.log";
    const int status =
        run_plot("'" + (dir.path() / "r.json").string() + "' -o '" + out.string() + "'", log);
    if (status == 3) GTEST_SKIP() << "matplotlib is absent: " << read_file(log);
    if (status == 127) GTEST_SKIP() << "no /usr/bin/python3: " << read_file(log);
    ASSERT_EQ(status, 0) << read_file(log);
    for (const char* name : {"sheet", "consumption", "wealth", "hours", "effective_labour",
                             "hours_by_state", "lorenz", "assets", "convergence"}) {
        SCOPED_TRACE(name);
        const std::string png = read_file(out / (std::string(name) + ".png"));
        const std::string pdf = read_file(out / (std::string(name) + ".pdf"));
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_GT(png.size(), 1000u);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        EXPECT_GT(pdf.size(), 1000u);
    }
}

TEST(OlguiPlot, RefusesWhatIsNotAResultsDocument) {
    ScratchDir dir;
    std::ofstream(dir.path() / "other.json") << "{\"a\": 1}";
    std::ofstream(dir.path() / "broken.json") << "{\"format\": ";
    const fs::path log = dir.path() / "plot.log";
    for (const char* file : {"missing.json", "other.json", "broken.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(run_plot("'" + (dir.path() / file).string() + "'", log), 2);
        EXPECT_EQ(read_file(log).rfind("olgui-plot: ", 0), 0u) << read_file(log);
    }
    EXPECT_EQ(run_plot("--no-such-option", log), 2);
    EXPECT_FALSE(fs::exists(dir.path() / "figures"));
}

} // namespace
} // namespace olgui
