// The transition after a reform, tried by what must hold of any path: a
// reform that changes nothing changes nothing; a long path ends where the
// reform's steady state is; an announced reform differs from a sudden one
// only before it comes; the threads change no number; and what is refused,
// or interrupted, leaves what it should.
#include "end_to_end.hpp"
#include "traced_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::run_olgui;
using testing::RunResult;
using testing::ScratchDir;

// A scenario folder from the fixed-hours case of the tests, its keys
// changed as `set` says. At theta = 0.5 the case has one steady state,
// which its transitions reach in a dozen path iterations.
fs::path folder(const fs::path& root, const std::string& name,
                const std::map<std::string, std::string>& set = {}) {
    return testing::changed_case(root, name, "scen3", set);
}

json document(const fs::path& out) {
    return json::parse(testing::read_file(out / "transition.json"));
}

RunResult transition(const fs::path& root, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"transition"};
    all.insert(all.end(), args.begin(), args.end());
    return run_olgui(root, all, testing::two_threads);
}

double relative(double a, double b) {
    return std::abs(a / b - 1);
}

// In either saving choice: the tolerance of the run, and how close to 0
// every cohort's gain must be.
struct ModelCase {
    std::string assets;
    const char* tolerance;
    double gain;
};

class SameReform : public ::testing::TestWithParam<ModelCase> {};

// Every period at the steady state, within the steady state's own gap, and
// every cohort's gain 0 to far below what any figure shows.
TEST_P(SameReform, LeavesTheEconomyWhereItIs) {
    const ModelCase& m = GetParam();
    ScratchDir dir;
    folder(dir.path(), "base", {{"theta", "0.5"}});
    folder(dir.path(), "same", {{"theta", "0.5"}});
    const RunResult r = transition(dir.path(), {"base", "same", "-o", "out", "--periods", "40",
                                                "--tol", m.tolerance, "--assets", m.assets});
    // The path starts at the steady state, a fixed point: it is done at once.
    ASSERT_EQ(r.status, 0) << r.err;
    const json d = document(dir.path() / "out");
    EXPECT_EQ(d["assets"], m.assets);
    EXPECT_TRUE(d["convergence"]["converged"].get<bool>());
    const json& ss = d["base"]["steady_state"];
    const double own_gap = d["base"]["convergence"]["gap"];
    for (std::size_t t = 0; t < 40; ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_LT(relative(d["paths"]["kbar"][t], ss["kbar"]), 4 * own_gap + 1e-12);
        EXPECT_LT(relative(d["paths"]["r"][t], ss["r"]), 1e-6);
        EXPECT_LT(std::abs(double(d["paths"]["tau"][t]) - double(ss["tau"])), 4 * own_gap + 1e-12);
    }
    // Every cohort: the 60 ages alive at the reform, one born each period.
    ASSERT_EQ(d["cohorts"]["alive"].size(), 60u);
    ASSERT_EQ(d["cohorts"]["born"].size(), 40u);
    for (const json& c : d["cohorts"]["alive"]) EXPECT_LT(std::abs(double(c["cev"])), m.gain);
    for (const json& c : d["cohorts"]["born"]) EXPECT_LT(std::abs(double(c["cev"])), m.gain);
}

INSTANTIATE_TEST_SUITE_P(Models, SameReform,
                         ::testing::Values(ModelCase{"grid", "1e-9", 1e-8},
                                           ModelCase{"continuous", "1e-10", 1e-10}),
                         [](const auto& info) { return info.param.assets; });

// Everything but the times and the build that wrote it.
json without_clock(json d) {
    d.erase("elapsed_seconds");
    d.erase("program");
    d["convergence"].erase("seconds");
    return d;
}

class Reform : public ::testing::Test {
  protected:
    void SetUp() override {
        folder(dir.path(), "base", {{"theta", "0.5"}});
        folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
    }
    RunResult run(const std::string& out, std::vector<std::string> more = {},
                  const std::string& periods = "80") {
        std::vector<std::string> args = {"base",      "reform", "-o",    out,
                                         "--periods", periods,  "--tol", "1e-8"};
        args.insert(args.end(), more.begin(), more.end());
        return transition(dir.path(), args);
    }
    ScratchDir dir;
};

// A path long enough ends in the reform's steady state, and the capital
// of its first period is the base's.
TEST_F(Reform, ThePathEndsWhereTheReformsSteadyStateIs) {
    const RunResult r = run("out");
    ASSERT_EQ(r.status, 0) << r.err;
    const json d = document(dir.path() / "out");
    EXPECT_TRUE(d["convergence"]["converged"]);
    const json& p = d["paths"];
    const json& reform = d["reform"]["steady_state"];
    for (std::size_t t = 70; t < 80; ++t) {
        SCOPED_TRACE(t + 1);
        for (const char* key : {"kbar", "r", "w", "tau", "wmin", "pen"})
            EXPECT_LT(relative(p[key][t], reform[key]), 1e-6) << key;
    }
    EXPECT_EQ(double(p["kbar"][0]), double(d["base"]["steady_state"]["knew"]));
    // The pension cut moves the economy: the interest rate falls by 5 %.
    EXPECT_GT(relative(reform["r"], d["base"]["steady_state"]["r"]), 0.04);
}

// The cohort born in the last period lives in the reform's steady state:
// its gain is what olgui compare says of the two steady states; the
// newborns of period 1 are the cohort of age 1 at the reform; the retired
// at the reform lose their pension cut, every one of them. In either
// saving choice; the continuous model's capital settles more slowly on
// this case (still 1.8e-5 short of the reform's at period 80), and its
// path is made long enough for its last cohort to be at the steady state.
struct PathCase {
    std::string assets;
    int32_t periods;
};

class ReformIn : public Reform, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ReformIn, TheLastCohortGainsWhatCompareSays) {
    const std::string assets = GetParam().assets;
    const int32_t periods = GetParam().periods;
    ASSERT_EQ(run("out", {"--assets", assets}, std::to_string(periods)).status, 0);
    for (const char* economy : {"base", "reform"})
        ASSERT_EQ(run_olgui(dir.path() / economy,
                            {"--quiet", "--tol", "1e-8", "--update", "anderson", "--json",
                             "results.json", "--assets", assets},
                            testing::two_threads)
                      .status,
                  0);
    const RunResult c = run_olgui(dir.path(), {"compare", "base", "reform", "--json"});
    ASSERT_EQ(c.status, 0) << c.err;
    const double steady = json::parse(c.out)["cev"];
    const json d = document(dir.path() / "out");
    const json& born = d["cohorts"]["born"];
    const json& alive = d["cohorts"]["alive"];
    ASSERT_EQ(born.size(), std::size_t(periods));
    ASSERT_EQ(alive.size(), 60u);
    EXPECT_NEAR(double(born[std::size_t(periods - 1)]["cev"]), steady, 1e-8);
    EXPECT_GT(steady, 0.001);
    EXPECT_NEAR(double(born[0]["cev"]), double(alive[0]["cev"]), 1e-12);
    // The same cells with the same masses: the newborns of period 1 are
    // better off exactly where the age-1 cohort is.
    EXPECT_EQ(born[0]["share_gaining"], alive[0]["share_gaining"]);
    // A cohort that gains on the whole has some of its newborns better off,
    // and one that loses some worse off.
    for (const json& c : born) {
        const double share = c["share_gaining"], cev = c["cev"];
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        if (cev > 0) {
            EXPECT_GT(share, 0.0) << c;
        } else if (cev < 0) {
            EXPECT_LT(share, 1.0) << c;
        }
    }
    EXPECT_LT(double(alive[49]["cev"]), -0.01);
    EXPECT_EQ(alive[49]["share_gaining"], 0.0);
    // All the households alive: the ages' shares weighted by their masses,
    // which differ from 1/60 by less than a percent.
    double mean = 0;
    for (const json& c : alive) mean += double(c["share_gaining"]) / 60;
    const double all = d["cohorts"]["alive_share_gaining"];
    EXPECT_GT(all, 0.05);
    EXPECT_LT(all, 0.95);
    EXPECT_NEAR(all, mean, 0.01 * mean);
}

INSTANTIATE_TEST_SUITE_P(Models, ReformIn,
                         ::testing::Values(PathCase{"grid", 80}, PathCase{"continuous", 160}),
                         [](const auto& info) { return info.param.assets; });

// Many transitions from one base share its steady state: started from a
// finished run of BASE, the base's steady state takes an iteration or two
// in place of a dozen, and the path is the one from the start values to
// the tolerance. A document of other grids is refused as --start refuses it.
TEST_F(Reform, FromAFinishedBaseThePathIsTheSameToTheTolerance) {
    ASSERT_EQ(run("cold").status, 0);
    ASSERT_EQ(
        run_olgui(dir.path() / "base",
                  {"--quiet", "--tol", "1e-8", "--update", "anderson", "--json", "results.json"},
                  testing::two_threads)
            .status,
        0);
    const RunResult r = run("warm", {"--base-start", "base/results.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json cold = document(dir.path() / "cold"), warm = document(dir.path() / "warm");
    EXPECT_EQ(warm["base"]["convergence"]["start_document"], "base/results.json");
    EXPECT_TRUE(cold["base"]["convergence"]["start_document"].is_null());
    EXPECT_LE(warm["base"]["convergence"]["iterations_run"].get<int>(), 2);
    EXPECT_GT(cold["base"]["convergence"]["iterations_run"].get<int>(), 5);
    for (std::size_t t = 0; t < 80; ++t) {
        SCOPED_TRACE(t + 1);
        for (const char* key : {"kbar", "r", "tau", "knew"})
            EXPECT_LT(relative(warm["paths"][key][t], cold["paths"][key][t]), 1e-6) << key;
    }
    for (const char* group : {"alive", "born"})
        for (std::size_t i = 0; i < cold["cohorts"][group].size(); ++i)
            EXPECT_NEAR(double(warm["cohorts"][group][i]["cev"]),
                        double(cold["cohorts"][group][i]["cev"]), 1e-7)
                << group << " " << i;

    // A document written before its run ended is taken, and said to be.
    json unfinished = json::parse(testing::read_file(dir.path() / "base" / "results.json"));
    unfinished["complete"] = false;
    std::ofstream(dir.path() / "unfinished.json") << unfinished.dump();
    const RunResult early = run("early", {"--base-start", "unfinished.json"});
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_NE(early.err.find("olgui: warning: --base-start unfinished.json: its run had not ended"),
              std::string::npos)
        << early.err;

    folder(dir.path(), "finer", {{"theta", "0.5"}, {"nk", "31"}});
    ASSERT_EQ(
        run_olgui(dir.path() / "finer", {"--quiet", "--iterations", "1", "--json", "results.json"})
            .status,
        0);
    const RunResult other = run("other", {"--base-start", "finer/results.json"});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("--base-start finer/results.json: was solved with nk = 31, this "
                             "run has nk = 30"),
              std::string::npos)
        << other.err;
}

// Announced for period 10, the reform moves saving before it comes; from
// then on both paths go to the same steady state.
TEST_F(Reform, AnAnnouncedReformDiffersOnlyBeforeItComesAndEndsAlike) {
    ASSERT_EQ(run("now").status, 0);
    const RunResult r = run("later", {"--from", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json now = document(dir.path() / "now"), later = document(dir.path() / "later");
    EXPECT_EQ(later["from"], 10);
    // The pension of the periods before the reform is the base's policy.
    EXPECT_GT(relative(later["paths"]["pen"][5], now["paths"]["pen"][5]), 0.01);
    int32_t differ = 0;
    for (std::size_t t = 1; t < 9; ++t)
        differ += relative(later["paths"]["kbar"][t], now["paths"]["kbar"][t]) > 1e-6;
    EXPECT_GT(differ, 0);
    EXPECT_LT(relative(later["paths"]["kbar"][79], now["paths"]["kbar"][79]), 1e-6);
}

TEST_F(Reform, TheDocumentsAreTheSameOnAnyNumberOfThreads) {
    ASSERT_EQ(run("one", {"--threads", "1"}).status, 0);
    ASSERT_EQ(run("three", {"--threads", "3"}).status, 0);
    EXPECT_EQ(without_clock(document(dir.path() / "one")),
              without_clock(document(dir.path() / "three")));
    EXPECT_EQ(testing::read_file(dir.path() / "one" / "paths.csv"),
              testing::read_file(dir.path() / "three" / "paths.csv"));
}

// Folders that are not one economy, an output folder of other files, and
// a path longer than the memory holds are refused before anything is
// solved.
TEST(Transition, WhatIsNotOneEconomyOrNotItsFolderIsRefused) {
    ScratchDir dir;
    folder(dir.path(), "base");
    folder(dir.path(), "finer", {{"nk", "31"}});
    folder(dir.path(), "patient", {{"b", "0.995"}});
    fs::create_directories(dir.path() / "busy");
    std::ofstream(dir.path() / "busy" / "notes.txt") << "mine\n";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"base", "finer", "-o", "out"}, "differ in nk (30 and 31)"},
        {{"base", "patient", "-o", "out"}, "differ in b"},
        {{"base", "base", "-o", "busy"}, "busy holds notes.txt"},
        {{"base", "base", "-o", "out", "--from", "300"}, "--from 300"},
        {{"base", "base", "-o", "out", "--periods", "2000000000"},
         "not enough memory for a path of 2000000000 periods"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult r = transition(dir.path(), c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "transition.json"));
    }
}

// Stopped by a signal as it writes the documents of a path iteration, the
// transition leaves whole documents, transition.json of the last path
// iteration that replaced it. Each path iteration k replaces
// transition.json (file and rename 2k - 1), then paths.csv (file and
// rename 2k).
struct PathStop {
    const char* name;
    testing::StopAt at;
    int32_t iteration; // of transition.json left
};

void PrintTo(const PathStop& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedTransition : public ::testing::TestWithParam<PathStop> {};

TEST_P(InterruptedTransition, LeavesWholeDocumentsOfTheLastPathIteration) {
    const PathStop& c = GetParam();
    ScratchDir dir;
    folder(dir.path(), "base", {{"theta", "0.5"}});
    folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.3"}});
    // Far below what the path reaches: it runs on until stopped.
    const testing::TracedRun r =
        testing::run_olgui_until(dir.path(), {"OMP_NUM_THREADS=1"}, c.at,
                                 {"transition", "base", "reform", "-o", "out", "--periods", "40",
                                  "--tol", "1e-14", "--update", "damped", "--quiet"});
    ASSERT_TRUE(r.stopped) << "the point was never reached";
    EXPECT_TRUE(r.killed);
    const json d = document(dir.path() / "out");
    EXPECT_EQ(d["convergence"]["iterations_run"], c.iteration);
    EXPECT_EQ(d["convergence"]["end"], "running");
    EXPECT_EQ(d["paths"]["kbar"].size(), 40u);
    const std::vector<std::string> lines =
        testing::split_lines(testing::read_file(dir.path() / "out" / "paths.csv"));
    EXPECT_EQ(lines.size(), 41u);
}

INSTANTIATE_TEST_SUITE_P(
    Points, InterruptedTransition,
    ::testing::Values(
        PathStop{"first_pair_renamed", {testing::SyscallPoint::report_renamed, 2, SIGKILL}, 1},
        PathStop{"second_document_created", {testing::SyscallPoint::report_created, 3, SIGKILL}, 1},
        PathStop{"second_document_closing", {testing::SyscallPoint::report_closing, 3, SIGTERM}, 1},
        PathStop{
            "second_document_renamed", {testing::SyscallPoint::report_renamed, 3, SIGKILL}, 2}),
    [](const ::testing::TestParamInfo<PathStop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olgui
