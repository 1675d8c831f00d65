// The compensated path of a transition (--compensate), tried by what must
// hold of it: a reform equal to the base needs no transfers; otherwise
// every household alive at the reform is back at its BASE value, every
// born cohort gains the same, the transfers are worth nothing in present
// value, the debt carried out of the path is what the cohorts after it pay
// the interest of, and the path ends in that long run; the threads change
// no number.
#include "solve/transition_case.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunResult;
using testing::ScratchDir;
using testing::transition_document;
using testing::transition_folder;

RunResult compensated(const fs::path& root, const std::string& reform, const std::string& out,
                      const std::vector<std::string>& more) {
    std::vector<std::string> args = {"base", reform, "-o", out, "--compensate"};
    args.insert(args.end(), more.begin(), more.end());
    return testing::run_transition(root, args);
}

// The run ended, its paths converged, and all that keeps it from an
// equilibrium path is that a path of so few periods has not yet arrived
// at its end to the tight tolerance of these tests.
::testing::AssertionResult converged_short_of_arrival(const RunResult& r, const json& d) {
    if (r.status != 0 && r.status != 3)
        return ::testing::AssertionFailure() << "status " << r.status << ": " << r.err;
    for (const json& line : d["findings"])
        if (line.get<std::string>().find("has not arrived") == std::string::npos)
            return ::testing::AssertionFailure() << line;
    if (!d["convergence"]["converged"].get<bool>() ||
        !d["compensation"]["convergence"]["converged"].get<bool>())
        return ::testing::AssertionFailure() << "a path did not converge";
    return ::testing::AssertionSuccess();
}

struct ModelCase {
    std::string assets;
    const char* tolerance;
};

class SameReformCompensated : public ::testing::TestWithParam<ModelCase> {};

// Nobody gains or loses: no transfer, no debt, no efficiency gain.
TEST_P(SameReformCompensated, NeedsNoTransfers) {
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "same", {{"theta", "0.5"}});
    const RunResult r = compensated(
        dir.path(), "same", "out",
        {"--periods", "30", "--tol", GetParam().tolerance, "--assets", GetParam().assets});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("efficiency gain of the reform: "), std::string::npos) << r.out;
    const json c = transition_document(dir.path() / "out")["compensation"];
    EXPECT_LT(std::abs(double(c["efficiency_gain"])), 1e-10);
    EXPECT_LT(std::abs(double(c["present_value_of_transfers"])), 1e-10);
    for (const json& a : c["alive"]) EXPECT_LT(std::abs(double(a["transfer"])), 1e-10) << a;
    for (const json& b : c["born"]) EXPECT_LT(std::abs(double(b["transfer"])), 1e-10) << b;
    for (const json& d : c["debt"]) EXPECT_LT(std::abs(double(d)), 1e-10);
    EXPECT_LT(std::abs(double(c["long_run"]["transfer"])), 1e-10);
    EXPECT_LT(std::abs(double(c["long_run"]["debt"])), 1e-10);
    EXPECT_EQ(c["share_compensated"], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Models, SameReformCompensated,
                         ::testing::Values(ModelCase{"grid", "1e-9"},
                                           ModelCase{"continuous", "1e-10"}),
                         [](const auto& info) { return info.param.assets; });

// A pension cut, compensated, with the continuous choice, which meets a
// tight tolerance; on a path long enough for its last periods to be at
// the long run (the continuous model's capital settles slowly here).
class PensionCut : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        transition_folder(dir_->path(), "base", {{"theta", "0.5"}});
        transition_folder(dir_->path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
        run_ = new RunResult(
            compensated(dir_->path(), "reform", "out",
                        {"--periods", "80", "--tol", "1e-8", "--assets", "continuous"}));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    static json doc() { return transition_document(dir_->path() / "out"); }
    static constexpr double tolerance = 1e-8;
    static ScratchDir* dir_;
    static RunResult* run_;
};

ScratchDir* PensionCut::dir_ = nullptr;
RunResult* PensionCut::run_ = nullptr;

TEST_F(PensionCut, BringsEveryoneAliveBackAndGivesEveryCohortBornTheSameGain) {
    const json d = doc();
    ASSERT_TRUE(converged_short_of_arrival(*run_, d));
    const json& c = d["compensation"];
    // Every cell alive at the reform with mass, and so every age.
    EXPECT_LE(double(c["alive_miss"]), tolerance);
    EXPECT_EQ(c["share_compensated"], 1.0);
    const double gain = c["efficiency_gain"];
    ASSERT_EQ(c["alive"].size(), 60u);
    for (std::size_t a = 1; a < 60; ++a)
        EXPECT_LT(std::abs(double(c["alive"][a]["cev"])), tolerance) << a + 1;
    // Age 1 at the reform is the cohort born in period 1.
    EXPECT_EQ(c["alive"][0]["cev"], c["born"][0]["cev"]);
    ASSERT_EQ(c["born"].size(), 80u);
    for (const json& b : c["born"]) EXPECT_NEAR(double(b["cev"]), gain, tolerance) << b;
    EXPECT_NEAR(double(c["long_run"]["cev"]), gain, tolerance);
    // The old lose the pension cut and are paid for it; the young gain and
    // pay; the uncompensated gains lie on both sides of the common one.
    EXPECT_GT(double(c["alive"][50]["transfer"]), 0.01);
    EXPECT_LT(double(c["alive"][5]["transfer"]), 0.0);
    EXPECT_LT(double(d["cohorts"]["alive"][50]["cev"]), gain);
    EXPECT_GT(double(d["cohorts"]["born"][79]["cev"]), gain);
    EXPECT_NE(run_->out.find("all cohorts alive at the reform compensated"), std::string::npos)
        << run_->out;
}

// The present value of the transfers, recomputed from the path's interest
// rates and the debt, is the document's and zero; the debt the path
// carries out is the long run's, whose interest its cohorts pay.
TEST_F(PensionCut, TheTransfersAreWorthNothingAndTheLongRunPaysTheInterest) {
    ASSERT_TRUE(converged_short_of_arrival(*run_, doc()));
    const json c = doc()["compensation"];
    const json& r = c["paths"]["r"];
    double q = 1;
    for (std::size_t t = 1; t < r.size(); ++t) q /= 1 + double(r[t]);
    const json& l = c["long_run"];
    const double after = c["debt_after"], rate = l["r"], paid = l["payments"];
    const double value = q * (after + paid / rate);
    EXPECT_NEAR(value, double(c["present_value_of_transfers"]), 1e-12);
    const double output = doc()["base"]["steady_state"]["output"];
    EXPECT_LT(std::abs(value) / output, tolerance);
    EXPECT_GT(after, 0.01); // the old are paid for by debt
    EXPECT_NEAR(double(l["debt"]), after, tolerance * output);
    EXPECT_NEAR(rate * double(l["debt"]) + paid, 0, tolerance * output);
    EXPECT_EQ(c["debt"][0], 0.0);
    EXPECT_EQ(c["debt"].size(), 80u);
}

// The compensated path ends in its long run, REFORM's economy carrying the
// debt: its last periods are the long run's steady state, whose capital is
// the assets less the debt; and the debt moves the long run away from
// REFORM's own steady state.
TEST_F(PensionCut, ThePathEndsInREFORMsEconomyCarryingTheDebt) {
    const json d = doc();
    ASSERT_TRUE(converged_short_of_arrival(*run_, d));
    const json& p = d["compensation"]["paths"];
    const json& l = d["compensation"]["long_run"];
    EXPECT_TRUE(l["converged"].get<bool>());
    for (std::size_t t = 75; t < 80; ++t)
        for (const char* key : {"r", "w", "kbar", "tau"})
            EXPECT_NEAR(double(p[key][t]) / double(l[key]), 1, 3e-5) << key << " " << t + 1;
    EXPECT_NEAR(double(p["debt"][79]) / double(l["debt"]), 1, 1e-3);
    // Capital crowded out by the debt: a higher interest rate than REFORM's.
    EXPECT_GT(double(l["r"]), double(d["reform"]["steady_state"]["r"]) + 5e-4);
    EXPECT_NEAR(double(l["kbar"]), double(l["knew"]), 1e-7);
    // The goods market of every period is the steady states' residual.
    for (const json& g : p["goods_market"]) EXPECT_LT(std::abs(double(g)), 5e-4);
}

// compensation.csv: every cohort alive at the reform, born during the
// path and after it, as the document has them.
TEST_F(PensionCut, TheTableHoldsEveryCohort) {
    ASSERT_TRUE(converged_short_of_arrival(*run_, doc()));
    const std::vector<std::string> lines =
        testing::split_lines(testing::read_file(dir_->path() / "out" / "compensation.csv"));
    ASSERT_EQ(lines.size(), 1u + 60 + 80 + 1);
    EXPECT_EQ(lines[0], "cohort,when,transfer,present_value,cev,cev_uncompensated");
    EXPECT_EQ(lines[1].substr(0, 8), "alive,1,");
    EXPECT_EQ(lines[61].substr(0, 7), "born,1,");
    EXPECT_EQ(lines[141].substr(0, 9), "after,81,");
    const std::vector<std::string> paths =
        testing::split_lines(testing::read_file(dir_->path() / "out" / "compensated_paths.csv"));
    ASSERT_EQ(paths.size(), 81u);
    EXPECT_EQ(paths[0].substr(paths[0].size() - 5), ",debt");
}

// Every update of the path finds the same compensated path: the map the
// update solves moves with the transfers between its iterations, and
// Newton's steps, which judge a step by the gap it leaves, are judged by
// the path's own equations.
TEST(Compensation, EveryUpdateFindsTheSameGain) {
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
    std::map<std::string, double> gains;
    for (const char* update : {"anderson", "damped", "newton"}) {
        SCOPED_TRACE(update);
        const RunResult r =
            compensated(dir.path(), "reform", update,
                        {"--periods", "40", "--tol", "1e-8", "--assets", "continuous", "--update",
                         update, "--max-iterations", "60"});
        const json d = transition_document(dir.path() / update);
        ASSERT_TRUE(converged_short_of_arrival(r, d));
        const json& c = d["compensation"];
        gains[update] = c["efficiency_gain"];
        for (const json& b : c["born"]) EXPECT_NEAR(double(b["cev"]), gains[update], 1e-8) << b;
    }
    EXPECT_LT(gains["anderson"], -1e-3); // a loss, far from the tolerance
    EXPECT_NEAR(gains["damped"], gains["anderson"], 5e-8);
    EXPECT_NEAR(gains["newton"], gains["anderson"], 5e-8);
}

// Everything but the times, the build that wrote it and the command line.
json without_clock(json d) {
    d.erase("elapsed_seconds");
    d.erase("program");
    d.erase("command_line");
    d["convergence"].erase("seconds");
    d["compensation"]["convergence"].erase("seconds");
    return d;
}

TEST(Compensation, IsTheSameOnAnyNumberOfThreads) {
    ScratchDir dir;
    transition_folder(dir.path(), "base", {{"theta", "0.5"}});
    transition_folder(dir.path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
    const std::vector<std::string> options = {"--periods",        "30", "--tol", "1e-7",
                                              "--max-iterations", "12"};
    std::vector<std::string> one = options, four = options;
    one.insert(one.end(), {"--threads", "1"});
    four.insert(four.end(), {"--threads", "4"});
    const RunResult a = compensated(dir.path(), "reform", "one", one);
    const RunResult b = compensated(dir.path(), "reform", "four", four);
    ASSERT_NE(a.status, 1) << a.err;
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(without_clock(transition_document(dir.path() / "one")),
              without_clock(transition_document(dir.path() / "four")));
    for (const char* file : {"compensation.csv", "compensated_paths.csv"})
        EXPECT_EQ(testing::read_file(dir.path() / "one" / file),
                  testing::read_file(dir.path() / "four" / file))
            << file;
}

} // namespace
} // namespace olgui
