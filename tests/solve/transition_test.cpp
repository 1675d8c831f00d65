// The transition after a reform, tried by what must hold of any path: a
// reform that changes nothing changes nothing; a long path ends where the
// reform's steady state is; an announced reform differs from a sudden one
// only before it comes; the threads change no number.
#include "latex_rows.hpp"
#include "solve/transition_case.hpp"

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
using testing::run_transition;
using testing::RunResult;
using testing::ScratchDir;
using testing::transition_document;
using testing::transition_folder;

double relative(double a, double b) {
    return std::abs(a / b - 1);
}

// In either saving choice: the tolerance of the run, and how close to 0
// every cohort's gain must be.
struct ModelCase {
    std::string assets;
    const char* tolerance;
    double gain;
    std::string update = "anderson";
};

class SameReform : public ::testing::TestWithParam<ModelCase> {};

// Every period at the steady state, within the steady state's own gap,
// every cohort's gain 0 to far below what any figure shows, and no cell
// better or worse off beyond what the solution can tell apart.
TEST_P(SameReform, LeavesTheEconomyWhereItIs) {
    const ModelCase& m = GetParam();
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "same", {{"theta", "0.5"}});
    const RunResult r =
        run_transition(dir.path(), {"base", "same", "-o", "out", "--periods", "40", "--tol",
                                    m.tolerance, "--assets", m.assets, "--update", m.update});
    // The path starts at the steady state, a fixed point: it is done at once.
    ASSERT_EQ(r.status, 0) << r.err;
    const json d = transition_document(dir.path() / "out");
    EXPECT_EQ(d["assets"], m.assets);
    EXPECT_TRUE(d["convergence"]["converged"].get<bool>());
    const json& ss = d["base"]["steady_state"];
    const double own_gap = d["base"]["convergence"]["gap"];
    for (std::size_t t = 0; t < 40; ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_LT(relative(d["paths"]["kbar"][t], ss["kbar"]), 4 * own_gap + 1e-12);
        EXPECT_LT(relative(d["paths"]["r"][t], ss["r"]), 4 * own_gap + 1e-6);
        EXPECT_LT(std::abs(double(d["paths"]["tau"][t]) - double(ss["tau"])), 4 * own_gap + 1e-12);
    }
    // Every cohort: the 60 ages alive at the reform, one born each period.
    ASSERT_EQ(d["cohorts"]["alive"].size(), 60u);
    ASSERT_EQ(d["cohorts"]["born"].size(), 40u);
    for (const char* group : {"alive", "born"})
        for (const json& c : d["cohorts"][group]) {
            EXPECT_LT(std::abs(double(c["cev"])), m.gain) << c;
            EXPECT_EQ(c["share_gaining"], 0.0) << c;
            EXPECT_EQ(c["share_losing"], 0.0) << c;
        }
    EXPECT_EQ(d["cohorts"]["alive_share_gaining"], 0.0);
    EXPECT_EQ(d["cohorts"]["alive_share_losing"], 0.0);
    EXPECT_GE(double(d["cohorts"]["precision"]), std::stod(m.tolerance));
    EXPECT_TRUE(d["arrival"]["arrived"].get<bool>());
    EXPECT_TRUE(d["equilibrium"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Models, SameReform,
                         ::testing::Values(ModelCase{"grid", "1e-6", 1e-6},
                                           ModelCase{"grid", "1e-9", 1e-8},
                                           ModelCase{"continuous", "1e-10", 1e-10},
                                           ModelCase{"continuous", "1e-10", 1e-10, "newton"}),
                         [](const auto& info) {
                             const std::string tol = info.param.tolerance;
                             return info.param.assets + "_" + info.param.update + "_tol_" +
                                    tol.substr(tol.find('-') + 1);
                         });

// Everything but the times, the build that wrote it and the command line.
json without_clock(json d) {
    d.erase("elapsed_seconds");
    d.erase("program");
    d.erase("command_line");
    d["convergence"].erase("seconds");
    return d;
}

// Two documents of one transition: every period's guesses, prices and
// capital within `path` of each other, relative, and every cohort's gain
// within `gain`.
void expect_same_path(const json& a, const json& b, double path, double gain) {
    ASSERT_EQ(a["paths"]["kbar"].size(), b["paths"]["kbar"].size());
    for (std::size_t t = 0; t < a["paths"]["kbar"].size(); ++t) {
        SCOPED_TRACE(t + 1);
        for (const char* key : {"kbar", "nbar", "r", "tau", "knew"})
            EXPECT_LT(relative(a["paths"][key][t], b["paths"][key][t]), path) << key;
    }
    for (const char* group : {"alive", "born"})
        for (std::size_t i = 0; i < b["cohorts"][group].size(); ++i)
            EXPECT_NEAR(double(a["cohorts"][group][i]["cev"]),
                        double(b["cohorts"][group][i]["cev"]), gain)
                << group << " " << i;
}

class Reform : public ::testing::Test {
  protected:
    void SetUp() override {
        transition_folder(dir.path(), "base", {{"theta", "0.5"}});
        transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
    }
    RunResult run(const std::string& out, std::vector<std::string> more = {},
                  const std::string& periods = "80") {
        std::vector<std::string> args = {"base",      "reform", "-o",    out,
                                         "--periods", periods,  "--tol", "1e-8"};
        args.insert(args.end(), more.begin(), more.end());
        return run_transition(dir.path(), args);
    }
    ScratchDir dir;
};

// A path long enough ends in the reform's steady state, and the capital
// of its first period is the base's.
TEST_F(Reform, ThePathEndsWhereTheReformsSteadyStateIs) {
    const RunResult r = run("out");
    ASSERT_EQ(r.status, 0) << r.err;
    const json d = transition_document(dir.path() / "out");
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

// A path too short for capital to build up converges all the same, onto a
// path that jumps into the reform's steady state after its last period:
// it is no equilibrium path, and says how far it is and what to do. At 80
// periods it arrives, to far below the tolerance.
TEST_F(Reform, APathTooShortToArriveIsNoEquilibrium) {
    const RunResult r = run("short", {"--latex", "short.tex"}, "10");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("olgui: the path has not arrived at the reform's steady state by period "
                         "10: kbar of period 10 is 1.9e-02 from it (tolerance 1e-08); give a "
                         "longer --periods\n"),
              std::string::npos)
        << r.err;
    const json d = transition_document(dir.path() / "short");
    EXPECT_TRUE(d["convergence"]["converged"].get<bool>());
    EXPECT_FALSE(d["arrival"]["arrived"].get<bool>());
    EXPECT_FALSE(d["equilibrium"].get<bool>());
    ASSERT_EQ(d["findings"].size(), 1u);
    EXPECT_GT(double(d["arrival"]["distance"]), 0.01);
    // Capital after T is that of period 11, well short of the reform's.
    EXPECT_GT(relative(d["arrival"]["after"]["knew"], d["reform"]["steady_state"]["knew"]), 0.01);

    // Its table for a paper says so above the table, and has the
    // newborns of the periods the path has.
    const std::string short_table = testing::read_file(dir.path() / "short.tex");
    EXPECT_NE(short_table.find("\n% not an equilibrium path: the path has not arrived"),
              std::string::npos)
        << short_table;
    const auto short_rows = testing::latex_rows(short_table);
    EXPECT_EQ(short_rows.count("Born in period 10"), 1u);
    EXPECT_EQ(short_rows.count("Born in period 25"), 0u);

    ASSERT_EQ(run("long", {"--latex", "long.tex"}).status, 0);
    const json long_path = transition_document(dir.path() / "long");
    EXPECT_LT(double(long_path["arrival"]["distance"]), 1e-8);
    EXPECT_TRUE(long_path["equilibrium"].get<bool>());
    EXPECT_TRUE(long_path["findings"].empty());
    // The table holds the document's gains and shares, in percent to their
    // digits, of a cohort every ten years of age and of some born later.
    const std::string table = testing::read_file(dir.path() / "long.tex");
    EXPECT_EQ(table.find("not an equilibrium path"), std::string::npos) << table;
    EXPECT_EQ(table.rfind("% olgui transition base reform -o long", 0), 0u) << table;
    const auto rows = testing::latex_rows(table);
    auto expect_row = [&](const std::string& name, const json& c) {
        SCOPED_TRACE(name);
        ASSERT_EQ(rows.count(name), 1u);
        const std::vector<std::string>& row = rows.at(name);
        ASSERT_EQ(row.size(), 4u);
        EXPECT_NEAR(testing::latex_value(row[1]), 100 * double(c["cev"]), 0.005 + 1e-9);
        EXPECT_NEAR(testing::latex_value(row[2]), 100 * double(c["share_gaining"]), 0.5 + 1e-9);
        EXPECT_NEAR(testing::latex_value(row[3]), 100 * double(c["share_losing"]), 0.5 + 1e-9);
    };
    for (const std::size_t age : {60u, 50u, 40u, 30u, 20u, 10u, 1u})
        expect_row("Age " + std::to_string(age) + " at the reform",
                   long_path["cohorts"]["alive"][age - 1]);
    for (const std::size_t period : {1u, 10u, 25u, 50u, 80u})
        expect_row("Born in period " + std::to_string(period),
                   long_path["cohorts"]["born"][period - 1]);
    EXPECT_EQ(rows.count("Born in period 100"), 0u);
    EXPECT_NEAR(testing::latex_value(rows.at("All alive at the reform")[2]),
                100 * double(long_path["cohorts"]["alive_share_gaining"]), 0.5 + 1e-9);
}

// The cohort born in the last period lives in the reform's steady state:
// its gain is what olgui compare says of the two steady states; the
// newborns of period 1 are the cohort of age 1 at the reform; the retired
// at the reform lose their pension cut, every one of them. In either
// saving choice; the continuous model's capital settles more slowly on
// this case (still 1.8e-5 short of the reform's at period 80, 1.3e-8 at
// 160), and its path is made long enough to arrive at the tolerance.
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
    const json d = transition_document(dir.path() / "out");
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
                         ::testing::Values(PathCase{"grid", 80}, PathCase{"continuous", 180}),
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
    const json cold = transition_document(dir.path() / "cold"),
               warm = transition_document(dir.path() / "warm");
    EXPECT_EQ(warm["base"]["convergence"]["start_document"], "base/results.json");
    EXPECT_TRUE(cold["base"]["convergence"]["start_document"].is_null());
    EXPECT_LE(warm["base"]["convergence"]["iterations_run"].get<int>(), 2);
    EXPECT_GT(cold["base"]["convergence"]["iterations_run"].get<int>(), 5);
    expect_same_path(warm, cold, 1e-6, 1e-7);

    // A document written before its run ended is taken, and said to be.
    json unfinished = json::parse(testing::read_file(dir.path() / "base" / "results.json"));
    unfinished["complete"] = false;
    std::ofstream(dir.path() / "unfinished.json") << unfinished.dump();
    const RunResult early = run("early", {"--base-start", "unfinished.json"});
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_NE(early.err.find("olgui: warning: --base-start unfinished.json: its run had not ended"),
              std::string::npos)
        << early.err;

    transition_folder(dir.path(), "finer", {{"theta", "0.5"}, {"nk", "31"}});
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
    const json now = transition_document(dir.path() / "now"),
               later = transition_document(dir.path() / "later");
    EXPECT_EQ(later["from"], 10);
    // The pension of the periods before the reform is the base's policy.
    EXPECT_GT(relative(later["paths"]["pen"][5], now["paths"]["pen"][5]), 0.01);
    int32_t differ = 0;
    for (std::size_t t = 1; t < 9; ++t)
        differ += relative(later["paths"]["kbar"][t], now["paths"]["kbar"][t]) > 1e-6;
    EXPECT_GT(differ, 0);
    EXPECT_LT(relative(later["paths"]["kbar"][79], now["paths"]["kbar"][79]), 1e-6);
}

// The continuous model's capital settles more slowly than the grid's: it
// arrives at 1e-8 only after some 180 periods.
const std::string continuous_periods = "180";

TEST_F(Reform, TheDocumentsAreTheSameOnAnyNumberOfThreads) {
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{}, {"--update", "newton", "--assets", "continuous"}}) {
        const std::string name = how.empty() ? "anderson" : "newton";
        const std::string periods = how.empty() ? "80" : continuous_periods;
        SCOPED_TRACE(name);
        std::vector<std::string> one = how, three = how;
        one.insert(one.end(), {"--threads", "1"});
        three.insert(three.end(), {"--threads", "3"});
        ASSERT_EQ(run(name + "1", one, periods).status, 0);
        ASSERT_EQ(run(name + "3", three, periods).status, 0);
        EXPECT_EQ(without_clock(transition_document(dir.path() / (name + "1"))),
                  without_clock(transition_document(dir.path() / (name + "3"))));
        EXPECT_EQ(testing::read_file(dir.path() / (name + "1") / "paths.csv"),
                  testing::read_file(dir.path() / (name + "3") / "paths.csv"));
    }
}

// Newton's steps and Anderson's end at the same path, to the tolerance;
// Newton's in fewer path iterations.
TEST_F(Reform, NewtonsStepsEndWhereAndersonsDo) {
    ASSERT_EQ(
        run("anderson", {"--assets", "continuous", "--update", "anderson"}, continuous_periods)
            .status,
        0);
    // Newton's steps are the continuous choice's own.
    const RunResult r = run("newton", {"--assets", "continuous"}, continuous_periods);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" jacobian of the path: "), std::string::npos) << r.out;
    const json a = transition_document(dir.path() / "anderson"),
               n = transition_document(dir.path() / "newton");
    EXPECT_EQ(n["update"], "newton");
    EXPECT_EQ(n["reform"]["convergence"]["update"], "anderson");
    EXPECT_LT(n["convergence"]["iterations_run"].get<int>(),
              a["convergence"]["iterations_run"].get<int>());
    expect_same_path(n, a, 1e-7, 1e-7);
}

} // namespace
} // namespace olgui
