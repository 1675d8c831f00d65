// The continuous saving choice from the command line: a run meets a tight
// tolerance, says which model made it in its report and results, gives
// the same numbers on any number of threads, is a run of its own for the
// fingerprint, and cannot be compared with a run of the grid model.
#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

json document(const fs::path& file) {
    return json::parse(read_file(file));
}

// The report from its third line on: the first two hold the date and the
// time taken.
std::string report_body(const fs::path& file) {
    const std::vector<std::string> lines = split_lines(read_file(file));
    std::string body;
    for (std::size_t i = 2; i < lines.size(); ++i) body += lines[i] + "\n";
    return body;
}

TEST(Assets, AContinuousRunMeetsATightToleranceOnAnyThreadsAndSaysWhichModelItIs) {
    const std::vector<std::string> args = {"--quiet",    "--tol",    "1e-10",
                                           "--update",   "anderson", "--assets",
                                           "continuous", "--json",   "r.json"};
    json first;
    std::string first_report;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        ScratchDir dir;
        copy_case("small", dir.path());
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--threads", threads});
        const RunResult r = run_olgui(dir.path(), a);
        ASSERT_EQ(r.status, 0) << r.err;
        const json doc = document(dir.path() / "r.json");
        EXPECT_EQ(doc["solve"]["assets"], "continuous");
        EXPECT_TRUE(doc["convergence"]["converged"].get<bool>());
        EXPECT_LT(doc["convergence"]["gap"].back().get<double>(), 1e-10);
        const std::string header = split_lines(read_file(dir.path() / "fa1a.txt")).front();
        EXPECT_NE(header.find("assets continuous"), std::string::npos) << header;
        if (first.is_null()) {
            first = doc;
            first_report = report_body(dir.path() / "fa1a.txt");
        } else {
            EXPECT_EQ(doc["results"], first["results"]);
            EXPECT_EQ(doc["convergence"]["gap"], first["convergence"]["gap"]);
            EXPECT_EQ(report_body(dir.path() / "fa1a.txt"), first_report);
        }
    }
}

// The grid model's results and reports say nothing new but the model's
// name in the results; the fingerprint tells the two models apart, so a
// sweep solves a scenario again when the model changes.
TEST(Assets, TheGridModelIsTheDefaultAndTheFingerprintTellsTheModelsApart) {
    std::vector<json> docs;
    for (const std::vector<std::string>& model :
         {std::vector<std::string>{}, {"--assets", "grid"}, {"--assets", "continuous"}}) {
        ScratchDir dir;
        copy_case("small", dir.path());
        std::vector<std::string> a = {"--quiet", "--iterations", "2", "--json", "r.json"};
        a.insert(a.end(), model.begin(), model.end());
        const RunResult r = run_olgui(dir.path(), a);
        ASSERT_EQ(r.status, 0) << r.err;
        docs.push_back(document(dir.path() / "r.json"));
        const std::string header = split_lines(read_file(dir.path() / "fa1a.txt")).front();
        EXPECT_EQ(header.find("assets"),
                  model.empty() || model[1] == "grid" ? std::string::npos : std::size_t(50))
            << header;
    }
    EXPECT_EQ(docs[0]["solve"]["assets"], "grid");
    EXPECT_EQ(docs[0]["fingerprint"], docs[1]["fingerprint"]);
    EXPECT_EQ(docs[0]["results"], docs[1]["results"]);
    EXPECT_NE(docs[0]["fingerprint"], docs[2]["fingerprint"]);
    EXPECT_NE(docs[0]["results"]["knew"], docs[2]["results"]["knew"]);
}

TEST(Assets, CompareRefusesAGridRunBesideAContinuousOneNamingTheModels) {
    ScratchDir grid, cont;
    for (const auto& [dir, model] : {std::pair{&grid, "grid"}, std::pair{&cont, "continuous"}}) {
        copy_case("small", dir->path());
        const RunResult r = run_olgui(dir->path(), {"--quiet", "--iterations", "2", "--assets",
                                                    model, "--json", "results.json"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const RunResult r =
        run_olgui(grid.path(), {"compare", grid.path().string(), cont.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the saving choices differ"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("assets is grid in"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("and continuous in"), std::string::npos) << r.err;
}

// On the grid this case has two fixed points; with the continuous choice
// every start and either update find the same one.
TEST(Assets, TheContinuousChoiceHasOneFixedPointWhereTheGridHasTwo) {
    for (const char* model : {"grid", "continuous"}) {
        SCOPED_TRACE(model);
        ScratchDir dir;
        copy_case("scen3", dir.path());
        const RunResult r =
            run_olgui(dir.path(), {"--quiet", "--tol", "1e-9", "--update", "anderson",
                                   "--check-unique", "--assets", model, "--threads", "4"});
        EXPECT_EQ(r.status, std::string(model) == "grid" ? 3 : 0) << r.err;
        EXPECT_NE(r.err.find(std::string(model) == "grid" ? "2 distinct fixed points"
                                                          : "check-unique: one fixed point"),
                  std::string::npos)
            << r.err;
    }
}

} // namespace
} // namespace olgui
