// What a referee recomputes from a transition's files: every period's
// budget from its parts, the goods market of the last period from the
// capital after it, every cohort's gain from its welfare and the
// baseline's parts; the cohorts' table is the document's; and each end
// names the inputs it was solved from as a run of them would.
#include "solve/transition_case.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace olgui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TransitionDocuments : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testing::ScratchDir;
        testing::transition_folder(dir_->path(), "base", {{"theta", "0.5"}});
        testing::transition_folder(dir_->path(), "reform", {{"theta", "0.5"}, {"varb", "0.38"}});
        const testing::RunResult r = testing::run_transition(dir_->path(), args());
        ASSERT_EQ(r.status, 0) << r.err;
        doc_ = new json(testing::transition_document(dir_->path() / "out"));
    }
    static void TearDownTestSuite() {
        delete doc_;
        delete dir_;
    }
    static std::vector<std::string> args() {
        return {"base", "reform", "-o", "out", "--periods", "80", "--tol", "1e-8"};
    }
    static const json& d() { return *doc_; }
    static fs::path out() { return dir_->path() / "out"; }
    static fs::path root() { return dir_->path(); }

  private:
    static inline testing::ScratchDir* dir_ = nullptr;
    static inline json* doc_ = nullptr;
};

double at(const json& series, std::size_t t) {
    return series[t].get<double>();
}

// The budget of every period from its parts, as docs/model.md writes it,
// and at the converged path the taxes pay for the spending.
TEST_F(TransitionDocuments, EveryPeriodsBudgetFollowsFromItsParts) {
    const json& p = d()["paths"];
    const double gexpui = d()["reform"]["parameters"]["gexpui"];
    for (std::size_t t = 0; t < 80; ++t) {
        SCOPED_TRACE(t + 1);
        const double gexp = 20 * at(p["pen"], t) / 60 + at(p["gexpui"], t) + at(p["gtr"], t);
        EXPECT_NEAR(at(p["gexp"], t), gexp, 1e-15);
        const double labour = 0.5 * (at(p["nbar"], t) + at(p["nnew"], t));
        EXPECT_NEAR(at(p["taunew"], t), gexp / (labour * at(p["w"], t)), 1e-15);
        EXPECT_NEAR(at(p["taxes"], t), at(p["tau"], t) * at(p["w"], t) * at(p["nnew"], t), 1e-15);
        // The spending is given (scenario 3); the benefits paid at the
        // period's wmin meet it as the path meets its tolerance.
        EXPECT_EQ(at(p["gexpui"], t), gexpui);
        EXPECT_NEAR(at(p["benefits"], t), gexpui, 1e-8);
        EXPECT_LT(std::abs(at(p["taxes"], t) / gexp - 1), 1e-7);
    }
    // The last period invests what the capital after it needs.
    const double del = d()["reform"]["parameters"]["del"];
    const double y = at(p["output"], 79), k = at(p["knew"], 79);
    const double after = d()["arrival"]["after"]["knew"];
    EXPECT_NEAR(at(p["goods_market"], 79), (y - at(p["cagg"], 79) - (after - (1 - del) * k)) / y,
                1e-15);
}

// Every cohort's gain from its W^T, W^B and C^B (s = 2), and the born
// cohorts' baseline is that of the base's newborns.
TEST_F(TransitionDocuments, EveryCohortsGainFollowsFromWhatItIsMadeOf) {
    const double s = d()["base"]["parameters"]["s"];
    ASSERT_EQ(s, 2.0);
    for (const char* group : {"alive", "born"})
        for (const json& c : d()["cohorts"][group]) {
            const double wt = c["welfare"], wb = c["baseline_welfare"],
                         cb = c["baseline_welfare_consumption"];
            EXPECT_NEAR(double(c["cev"]), std::pow(1 + (wt - wb) / cb, 1 / (1 - s)) - 1, 1e-12)
                << c;
        }
    const json& newborn = d()["base"]["steady_state"];
    for (const json& c : d()["cohorts"]["born"]) {
        EXPECT_EQ(c["baseline_welfare"], newborn["welfare"]);
        EXPECT_EQ(c["baseline_welfare_consumption"], newborn["welfare_consumption"]);
        EXPECT_EQ(c["baseline_welfare_discounted_mass"], newborn["welfare_discounted_mass"]);
    }
}

// cohorts.csv is the document's cohorts, to the last bit, and the
// document names the digests of both tables beside it.
TEST_F(TransitionDocuments, TheCohortsTableIsTheDocumentsAndTheSetIsWhole) {
    EXPECT_TRUE(testing::set_is_whole(out()));
    const std::vector<std::string> lines =
        testing::split_lines(testing::read_file(out() / "cohorts.csv"));
    ASSERT_EQ(lines.size(), 1u + 60 + 80);
    EXPECT_EQ(lines[0], "cohort,age,period,cev,share_gaining,share_losing,welfare,"
                        "baseline_welfare,baseline_welfare_consumption,"
                        "baseline_welfare_discounted_mass");
    const std::vector<std::string> fields = {"cev",
                                             "share_gaining",
                                             "share_losing",
                                             "welfare",
                                             "baseline_welfare",
                                             "baseline_welfare_consumption",
                                             "baseline_welfare_discounted_mass"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t comma; (comma = lines[i].find(',', from)) != std::string::npos;
             from = comma + 1)
            cells.push_back(lines[i].substr(from, comma - from));
        cells.push_back(lines[i].substr(from));
        ASSERT_EQ(cells.size(), 3 + fields.size());
        const bool alive = i <= 60;
        EXPECT_EQ(cells[0], alive ? "alive" : "born");
        const json& c = d()["cohorts"][alive ? "alive" : "born"][alive ? i - 1 : i - 61];
        EXPECT_EQ(cells[alive ? 1 : 2], std::to_string(int(c[alive ? "age" : "period"])));
        EXPECT_EQ(cells[alive ? 2 : 1], "");
        for (std::size_t f = 0; f < fields.size(); ++f)
            EXPECT_EQ(std::stod(cells[3 + f]), c[fields[f]].get<double>()) << fields[f];
    }
}

// Each end names its inputs as a run of the same files with the same
// options records them: the same fingerprint, keys and profile; the
// document names its command line and says it is complete.
TEST_F(TransitionDocuments, EachEndNamesItsInputsAsARunOfThemWould) {
    EXPECT_EQ(d()["format_version"], 2);
    std::vector<std::string> command_line = {"transition"};
    for (const std::string& word : args()) command_line.push_back(word);
    EXPECT_EQ(d()["command_line"], json(command_line));
    EXPECT_TRUE(d()["complete"].get<bool>());
    for (const char* end : {"base", "reform"}) {
        SCOPED_TRACE(end);
        const fs::path folder = root() / end;
        const testing::RunResult r = testing::run_olgui(
            folder, {"--quiet", "--tol", "1e-8", "--update", "anderson", "--json", "results.json"},
            testing::two_threads);
        ASSERT_EQ(r.status, 0) << r.err;
        const json run = json::parse(testing::read_file(folder / "results.json"));
        const json& e = d()[end];
        EXPECT_TRUE(e["fingerprint"].is_string());
        EXPECT_EQ(e["fingerprint"], run["fingerprint"]);
        EXPECT_EQ(e["inputs"]["parameters"]["keys"], run["inputs"]["parameters"]["keys"]);
        EXPECT_EQ(e["inputs"]["profile"], run["inputs"]["profile"]);
        EXPECT_EQ(e["inputs"]["grids"], run["inputs"]["grids"]);
    }
}

} // namespace
} // namespace olgui
