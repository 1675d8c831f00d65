// The options of the program binary, run on the small scenario-3 case.
#include "end_to_end.hpp"
#include "report/fields.hpp"
#include "toolbox/version.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

const std::vector<std::string> two_threads = {"OMP_NUM_THREADS=2"};
constexpr int scen3_nk = 30;

std::vector<std::string> lines_of(const fs::path& file) {
    return split_lines(read_file(file));
}

// The report without its date and run-time lines.
std::vector<std::string> body(std::vector<std::string> lines) {
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

// Index of the line after the first line equal to `header`.
std::size_t after(const std::vector<std::string>& lines, const std::string& header) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) return i + 1;
    ADD_FAILURE() << "no line " << header;
    return lines.size();
}

TEST(Options, UsageErrorsEndBeforeAnyComputation) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--threads", "many"},
        {"--iterations", "0"},
        {"-C", "no such dir"},
        {"--json", "no such dir/results.json"},
        {"--quiet", "--progress"},
        {"--tol", "1e-6", "--iterations", "5"},
    };
    ScratchDir dir;
    copy_case("scen3", dir.path());
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = run_olgui(dir.path(), args, two_threads);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(split_lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("olgui: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "fa1a.txt"));
    }
}

TEST(Options, HelpAndVersionRunNothing) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult help = run_olgui(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: olgui [OPTIONS]"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult version = run_olgui(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              std::string("olgui ") + program_version + " (revision " + source_revision + ")\n");
    EXPECT_FALSE(fs::exists(dir.path() / "fa1a.txt"));
}

TEST(Options, QuietRunInADirectoryWithSpacesInItsName) {
    ScratchDir root;
    const fs::path dir = root.path() / "second scenario, try 2";
    fs::create_directory(dir);
    copy_case("scen3", dir);
    const RunResult r = run_olgui(
        root.path(),
        {"-C", dir.filename().string(), "--quiet", "--iterations", "1", "--json", "results 1.json"},
        two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // One iteration is far from a fixed point; --quiet keeps the finding.
    EXPECT_EQ(r.err.rfind("olgui: not converged after 1 iteration: ", 0), 0u) << r.err;
    EXPECT_EQ(split_lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(fs::exists(dir / "fa1a.txt"));
    EXPECT_TRUE(fs::exists(dir / "results 1.json"));
    EXPECT_FALSE(fs::exists(root.path() / "fa1a.txt"));
}

TEST(Options, QuietKeepsTheParameterNoticesOnStandardError) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    std::string params = read_file(dir.path() / "Parameter.txt");
    params.replace(params.find("ur=0.1"), 6, "");
    std::ofstream(dir.path() / "Parameter.txt") << params;
    const RunResult r = run_olgui(dir.path(), {"--quiet", "--iterations", "1"}, two_threads);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Error: Variable ur not found in file Parameter.txt!"), std::string::npos)
        << r.err;
}

TEST(Options, IterationsSetTheLengthOfTheConvergenceRecord) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r =
        run_olgui(dir.path(), {"--quiet", "--iterations", "3", "--json", "r.json"}, two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = lines_of(dir.path() / "fa1a.txt");
    ASSERT_EQ(report.size(), std::size_t(484 + scen3_nk + 3));
    // The first three iterations of a long run are the same numbers.
    const auto full = lines_of(dir.path() / "fa1a.expected");
    const std::size_t got = after(report, "convergence of capital stock");
    const std::size_t want = after(full, "convergence of capital stock");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(report[got + i], full[want + i]);
    EXPECT_EQ(report[14], "q          3");

    const json j = json::parse(read_file(dir.path() / "r.json"));
    EXPECT_EQ(j["iteration"], 3);
    EXPECT_EQ(j["iterations"], 3);
    EXPECT_EQ(j["convergence"]["knew"].size(), 3u);
}

TEST(Options, ProgressOutsideATerminalIsOneLinePerIteration) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r = run_olgui(dir.path(), {"--progress", "--iterations", "2"}, two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0].rfind("iteration 1/2 done | ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("iteration 2/2 done | ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" | knew 1.71322"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" | gap 2.6e-01 | left 0:00:00"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("olgui: not converged after 2 iterations: ", 0), 0u) << lines[2];
}

// The JSON carries the report's numbers: each, put in the report's field,
// gives the report's text.
TEST(Options, JsonAgreesWithTheReportOfTheSameRun) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r =
        run_olgui(dir.path(), {"--quiet", "--threads", "1", "--json", "results.json"}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = lines_of(dir.path() / "fa1a.txt");
    // The options change no number of the report.
    ASSERT_EQ(body(report), body(lines_of(dir.path() / "fa1a.expected")));
    const json j = json::parse(read_file(dir.path() / "results.json"));
    const json& res = j["results"];
    const json& par = j["parameters"];

    const struct {
        std::size_t line; // 1-based, as the report's layout counts
        const char* literal;
        const json& value;
        int width, decimals;
    } head[] = {
        {5, "sigma=       ", par["s"], 8, 4},
        {6, "theta=   ", par["theta"], 8, 4},
        {7, "b=    ", par["b"], 8, 4},
        {8, "r=   ", res["r"], 8, 4},
        {9, "w=   ", res["w"], 8, 4},
        {10, "k/y=   ", res["ky"], 8, 4},
        {11, "knew=   ", res["knew"], 8, 4},
        {12, "kbar=   ", res["kbar"], 8, 4},
        {13, "nnew= ", res["nnew"], 8, 4},
        {14, "wmin= ", res["wmin"], 8, 4},
        {16, "ginik= ", res["ginik"], 8, 4},
        {17, "ginieff= ", res["ginieff"], 8, 4},
        {18, "giniy= ", res["giniy"], 8, 4},
        {19, "varcoefl= ", res["varcoefl"], 8, 4},
        {20, "welfare= ", res["welfare"], 10, 5},
        {21, "output y = ", res["output"], 8, 4},
        {22, "gexp=   ", res["gexp"], 8, 4},
        {23, "gexpui=   ", res["gexpui"], 8, 4},
        {24, "gtr=     ", res["gtr"], 8, 4},
        {25, "urate=     ", res["urate"], 8, 4},
        {26, "tax rate tau: ", res["tau"], 8, 4},
        {27, "aggregate consumption: ", res["cagg"], 8, 4},
        {28, "aggregate consumption plus depreciation: ", res["cagg_plus_depreciation"], 8, 4},
        {29, "output y = ", res["output"], 8, 4},
        {30, "average labor supply: ", res["lbar"], 8, 4},
    };
    for (const auto& h : head)
        EXPECT_EQ(report[h.line - 1], h.literal + fixed(h.value.get<double>(), h.width, h.decimals))
            << "line " << h.line;
    EXPECT_EQ(report[14], "q       " + integer(j["iteration"].get<int>(), 4));

    // Tables: the field at `column` of `count` lines after the header.
    const json& p = j["profiles"];
    const json& d = j["distributions"];
    const struct {
        const char* header;
        std::size_t skip, column;
        const json& values;
    } tables[] = {
        {"distribution of assets", 1, 10, d["assets"]["grid"]},
        {"distribution of assets", 1, 18, d["assets"]["mass"]},
        {"age,consumption", 0, 5, p["consumption"]},
        {"age,wealth", 0, 5, p["wealth"]},
        {"age,effective labor", 0, 5, p["effective_labour"]},
        {"age,labor", 0, 5, p["hours"]},
        {"convergence of capital stock", 0, 8, j["convergence"]["knew"]},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.header);
        const std::size_t first = after(report, t.header) + t.skip;
        ASSERT_GT(t.values.size(), 0u);
        for (std::size_t i = 0; i < t.values.size(); ++i)
            EXPECT_EQ(report.at(first + i).substr(t.column, 8), fixed(t.values[i], 8, 4)) << i;
    }
    const std::size_t by_state = after(report, "age, productivity, labor");
    for (std::size_t e = 0; e < 5; ++e)
        for (std::size_t t = 0; t < 40; ++t)
            EXPECT_EQ(report.at(by_state + 40 * e + t).substr(10, 8),
                      fixed(p["hours_by_state"][e][t], 8, 4))
                << e + 1 << ", " << t + 1;
}

} // namespace
} // namespace olgui
