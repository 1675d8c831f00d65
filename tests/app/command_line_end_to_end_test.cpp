// The options of the program binary, run on the small scenario-3 case.
#include "app/run_command.hpp"
#include "end_to_end.hpp"
#include "inputs/fingerprint.hpp"
#include "report/fields.hpp"
#include "sweep/scenario_dir.hpp"
#include "toolbox/version.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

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

// The runtime broke as it started the team of the workers' phase, which
// the small case has (it solves hours; its grid is the scenario-3 case's).
// The option and the environment variable both reach it.
TEST(Options, FarTooManyThreadsRunWithAWarningInsteadOfCrashing) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"--threads", "100000"}, {}},
        {{}, {"OMP_NUM_THREADS=100000"}},
    };
    for (const auto& [args, env] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args) + ::testing::PrintToString(env));
        ScratchDir dir;
        copy_case("small", dir.path());
        std::vector<std::string> all = {"--quiet", "--iterations", "1"};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult r = run_olgui(dir.path(), all, env);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = split_lines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("olgui: warning: ", 0), 0u) << r.err;
        EXPECT_NE(lines[0].find("100000 is more threads than a run can use; running "),
                  std::string::npos)
            << r.err;
        const std::vector<std::string> report = lines_of(dir.path() / "fa1a.txt");
        // The whole report of the one iteration: 19 lines of the record fewer than of 20.
        EXPECT_EQ(report.size(), std::size_t(504 - 19 + scen3_nk));
        EXPECT_EQ(report.back().rfind("q,kq   1", 0), 0u) << report.back();
    }
}

// The other commands that take --threads start the same teams: the path of
// a transition, compare's solves on finer grids and a calibration's steady
// states broke the runtime alike.
TEST(Options, FarTooManyThreadsInTheOtherCommandsRunWithAWarning) {
    ScratchDir dir;
    for (const char* name : {"base", "same"}) {
        fs::create_directories(dir.path() / name);
        copy_case("scen3", dir.path() / name);
    }
    fs::create_directories(dir.path() / "small");
    copy_case("small", dir.path() / "small");
    // The refined solves go to the document's tolerance, here one step away.
    ASSERT_EQ(run_olgui(dir.path() / "small", {"--quiet", "--tol", "0.5", "--json", "results.json"},
                        two_threads)
                  .status,
              0);
    const struct {
        std::vector<std::string> args;
        int status;
        // A file it leaves; a text on standard output, nothing at all if empty.
        std::string written, printed;
    } cases[] = {
        // Two path iterations cannot meet the tolerance: status 3.
        {{"transition", "base", "same", "-o", "out", "--periods", "5", "--max-iterations", "2",
          "--quiet"},
         3,
         "out/transition.json",
         ""},
        {{"compare", "small", "small", "--refine"}, 0, "", "twice as fine"},
        // One evaluation cannot meet the target: status 3, the closest point written.
        {{"calibrate", "-C", "small", "--free", "b=0.97:0.995", "--target", "ky=4.3",
          "--max-evaluations", "1", "--quiet"},
         3,
         "small/calibrated/calibration.json",
         "target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--threads", "100000"});
        const RunResult r = run_olgui(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind("olgui: warning: --threads 100000 is more threads than a run can "
                              "use; running ",
                              0),
                  0u)
            << r.err;
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(dir.path() / c.written));
        }
        if (c.printed.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
        }
    }
}

// Every command that reads a scenario's files runs as if started in DIR of
// -C: the names it is given, of its inputs and of what it writes, are read
// from there, and nothing is written where it was started.
TEST(Options, RelativeNamesAreReadFromTheFolderOfDashC) {
    ScratchDir root;
    const fs::path project = root.path() / "project";
    fs::create_directories(project);
    copy_case("small", project);
    for (const char* name : {"base", "same"}) {
        fs::create_directories(project / name);
        copy_case("scen3", project / name);
    }
    const struct {
        std::vector<std::string> args;
        int status;
        std::string written; // under project
    } cases[] = {
        {{"-C", "project", "--iterations", "1", "--json", "out/results.json"},
         0,
         "out/results.json"},
        {{"transition", "-C", "project", "base", "same", "-o", "out/path", "--periods", "5",
          "--max-iterations", "2"},
         3,
         "out/path/transition.json"},
        {{"calibrate", "-C", "project", "--free", "b=0.97:0.995", "--target", "ky=4.3",
          "--max-evaluations", "1", "-o", "out/calibrated"},
         3,
         "out/calibrated/calibration.json"},
    };
    fs::create_directories(project / "out");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet"});
        const RunResult r = run_olgui(root.path(), args, two_threads);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(fs::exists(project / c.written)) << r.err;
        EXPECT_FALSE(fs::exists(root.path() / "out"));
    }
    // A folder that is not under DIR is refused as not there.
    const RunResult missing =
        run_olgui(root.path(), {"transition", "-C", "project", "project/base", "same"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Directory does not exist: project/base"), std::string::npos)
        << missing.err;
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

// --set gives the report of a file that holds the value, and a key the
// file lacks is supplied; the JSON differs only in where the values came from.
TEST(Options, SetGivesTheReportOfAFileHoldingTheValue) {
    ScratchDir edited, overridden;
    copy_case("scen3", edited.path());
    copy_case("scen3", overridden.path());
    std::string with_value, without_theta;
    for (const std::string& line : lines_of(edited.path() / "Parameter.txt")) {
        const bool theta = line.rfind("theta=", 0) == 0, kmax = line.rfind("kmax=", 0) == 0;
        with_value += (theta ? "theta=0.7" : kmax ? "kmax=10" : line) + "\n";
        if (!theta) without_theta += line + "\n";
    }
    std::ofstream(edited.path() / "Parameter.txt") << with_value;
    std::ofstream(overridden.path() / "Parameter.txt") << without_theta;
    const RunResult a = run_olgui(edited.path(), {"--quiet", "--json", "r.json"}, two_threads);
    const RunResult b = run_olgui(overridden.path(),
                                  {"--quiet", "--set", "theta=0.7", "--set", "kmax=11", "--set",
                                   "kmax=1e1", "--json", "r.json"},
                                  two_threads);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(body(lines_of(overridden.path() / "fa1a.txt")),
              body(lines_of(edited.path() / "fa1a.txt")));
    EXPECT_NE(body(lines_of(edited.path() / "fa1a.txt")),
              body(lines_of(edited.path() / "fa1a.expected")));
    json ja = json::parse(read_file(edited.path() / "r.json"));
    json jb = json::parse(read_file(overridden.path() / "r.json"));
    EXPECT_EQ(jb["inputs"]["parameters"]["keys"]["theta"],
              (json{{"value", 0.7}, {"source", "set"}}));
    EXPECT_EQ(jb["inputs"]["parameters"]["keys"]["kmax"]["source"], "set");
    EXPECT_EQ(ja["inputs"]["parameters"]["keys"]["kmax"]["source"], "file");
    // The fingerprint names the inputs as given: another file, other options.
    EXPECT_NE(jb["fingerprint"], ja["fingerprint"]);
    for (json* j : {&ja, &jb}) {
        j->erase("elapsed_seconds");
        j->erase("report"); // the digest of a report stamped with its date and run time
        j->erase("inputs");
        j->erase("fingerprint");
    }
    EXPECT_EQ(jb, ja);
}

// The inputs block holds what the files say, as the run read them.
TEST(Options, JsonInputsAreTheFilesAsRead) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const std::vector<std::string> args = {"--quiet", "--iterations", "2", "--json", "r.json"};
    const RunResult r = run_olgui(dir.path(), args, two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    const json in = json::parse(read_file(dir.path() / "r.json"))["inputs"];
    EXPECT_EQ(in["command_line"], json(args));

    const auto lines = lines_of(dir.path() / "Parameter.txt");
    const json& keys = in["parameters"]["keys"];
    ASSERT_EQ(keys.size(), 21u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = lines[i].substr(0, lines[i].find('='));
        SCOPED_TRACE(key);
        EXPECT_EQ(keys[key]["source"], "file");
        EXPECT_EQ(keys[key]["line"], i + 1);
        EXPECT_EQ(keys[key]["value"].get<double>(), std::stod(lines[i].substr(key.size() + 1)));
    }

    std::ifstream profile(dir.path() / "germanprod.txt");
    const json& raw = in["profile"]["raw"];
    ASSERT_EQ(raw.size(), 40u);
    for (const json& v : raw) {
        float x = 0;
        ASSERT_TRUE(profile >> x);
        EXPECT_EQ(v.get<double>(), double(x));
    }
    const json& normalised = in["profile"]["normalised"];
    double mean = 0;
    for (const json& v : normalised) mean += v.get<double>() / 40;
    EXPECT_NEAR(mean, 1, 1e-6);

    // The fifth row adds up to 1.0001, as the matrix is given.
    const json& t = in["transitions"];
    for (std::size_t i = 0; i < 5; ++i) {
        double row = 0;
        for (const json& p : t["matrix"][i]) row += p.get<double>();
        EXPECT_EQ(t["row_sums"][i].get<double>(), row);
        EXPECT_NEAR(row, i == 4 ? 1.0001 : 1.0, 1e-6);
    }
    EXPECT_EQ(in["productivities"].size(), 5u);
    const json& assets = in["grids"]["assets"];
    EXPECT_EQ(assets["points"], scen3_nk);
    EXPECT_EQ(assets["first"], 0.0);
    EXPECT_EQ(assets["last"], keys["kmax"]["value"]);
}

// The fingerprint is of the bytes the run computed with. Both inputs are
// replaced, as a sync tool does, after Parameter.txt is read and before
// the profile is: the run has the old parameters and the new profile, and
// so must its fingerprint, not what a second reading of the files finds.
TEST(Options, TheFingerprintIsOfTheInputsAsTheRunReadThem) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const fs::path parameters = dir.path() / "Parameter.txt",
                   profile = dir.path() / "germanprod.txt";
    const std::string old_parameters = read_file(parameters), old_profile = read_file(profile);
    auto replace = [&](const fs::path& file, const std::string& text) {
        std::ofstream(dir.path() / "new") << text;
        fs::rename(dir.path() / "new", file);
    };
    CommandLine cl;
    cl.iterations = 1;
    cl.json_file = "r.json";
    RunOptions options = run_options(cl);
    options.inputs.parameter_file = parameters.string();
    options.inputs.profile_file = profile.string();
    int keys = 0;
    options.inputs.after_key = [&](std::string_view) {
        if (++keys != 1) return;
        replace(parameters, old_parameters + "theta=0.9\n");
        replace(profile, old_profile + "\n");
    };
    struct Read {}; // the fingerprint is all this test needs of the run
    struct Fingerprinted final : RunObserver {
        const CommandLine& cl;
        std::string fingerprint;
        explicit Fingerprinted(const CommandLine& c) : cl(c) {}
        void inputs_read(RunInputs&, std::string_view p, std::string_view q) override {
            fingerprint = run_fingerprint(cl, p, q);
            throw Read{};
        }
    } observer(cl);
    SteadyState s;
    Console console(nullptr);
    std::ostringstream notices;
    EXPECT_THROW(run(s, options, console, notices, &observer), Read);
    EXPECT_EQ(observer.fingerprint, fingerprint(old_parameters, old_profile + "\n", 1));
    EXPECT_NE(observer.fingerprint, fingerprint(old_parameters, old_profile, 1));
}

} // namespace
} // namespace olgui
