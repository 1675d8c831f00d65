// A run started from a finished run's results document: from a converged
// run it is done at once and finds the same point, the document records
// where the start came from, and a start from other grids, another
// scenario or no document at all is refused before anything is computed.
#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// Solves a case in `dir` and returns its results document. The file stays in `dir`, so a caller
// can pass its path to --start as long as the directory lives. A failed status does not stop the
// helper, but text that is not JSON makes the parse throw.
json solved(const std::string& name, const fs::path& dir, std::vector<std::string> args) {
    copy_case(name, dir);
    args.insert(args.end(), {"--quiet", "--json", "r.json"});
    const RunResult r = run_olgui(dir, args, two_threads);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(read_file(dir / "r.json"));
}

// Both directories live to the end of the loop body, because the second run reads its start from
// the first one's directory.
TEST(Start, FromAConvergedRunEndsInTwoIterationsAtTheSamePoint) {
    for (const char* update : {"damped", "anderson"}) {
        SCOPED_TRACE(update);
        ScratchDir first, second;
        const std::vector<std::string> tol = {"--tol", "1e-6", "--update", update};
        const json a = solved("small", first.path(), tol);
        std::vector<std::string> warm = tol;
        warm.insert(warm.end(), {"--start", (first.path() / "r.json").string()});
        const json b = solved("small", second.path(), warm);
        EXPECT_LE(b["convergence"]["iterations_run"].get<int>(), 2);
        EXPECT_TRUE(b["convergence"]["converged"].get<bool>());
        // The ratio makes 4e-6 a relative bound, four times the tolerance of the runs: they stop
        // on different iterates, so equality to the last bit is not expected.
        for (const char* key : {"r", "w", "ky", "kbar", "nbar", "lbar", "tau", "welfare"})
            EXPECT_NEAR(b["results"][key].get<double>() / a["results"][key].get<double>(), 1, 4e-6)
                << key;
        // It started from the guesses the first document holds for the next iteration.
        for (const char* key : {"kbar", "nbar", "lbar", "tau", "wmin"})
            EXPECT_EQ(b["solve"]["start"][key], a["results"][key]) << key;
        // The path is recorded as it was given on the command line, and is null for a run from the
        // built-in start.
        EXPECT_EQ(b["solve"]["start_document"], (first.path() / "r.json").string());
        EXPECT_TRUE(a["solve"]["start_document"].is_null());
    }
}

TEST(Start, ADocumentOfOtherGridsOrAnotherScenarioOrNoneIsRefused) {
    ScratchDir done;
    // Two iterations are enough, since the refusals concern the settings in the document and not
    // its convergence. Only the file left on disk is used.
    solved("small", done.path(), {"--iterations", "2"});
    const std::string doc = (done.path() / "r.json").string();
    // The finished report serves as a file that exists but holds no JSON.
    fs::copy_file(done.path() / "fa1a.txt", done.path() / "not-json.txt");
    const struct {
        const char* name;
        std::string case_name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"finer asset grid",
         "small",
         {"--set", "nk=31"},
         "was solved with nk = 30, this run has nk = 31"},
        {"other hours grid",
         "small",
         {"--set", "lmax=0.8"},
         "was solved with lmax = 0.7, this run has lmax = 0.8"},
        {"another scenario", "scen3", {}, "was solved with scen = 1, this run has scen = 3"},
        {"no such file", "small", {}, "file not found"},
        {"not a results document", "small", {}, "is not a results document of olgui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_case(c.case_name, dir.path());
        // Cases that differ in settings share the one good document; the last two replace it by
        // name, so these strings must match the table. std::string makes the comparison one of
        // text, not of pointers.
        std::string start = doc;
        if (std::string(c.name) == "no such file") start = (done.path() / "none.json").string();
        if (std::string(c.name) == "not a results document")
            start = (done.path() / "not-json.txt").string();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--start", start});
        const RunResult r = run_olgui(dir.path(), args, two_threads);
        // Status 2 and the absent report together show that the run was refused and did not merely
        // end badly.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "fa1a.txt"));
    }
}

// A document written while its run went on (the run was killed, or is
// still running) holds the guesses of that iteration: the start says so on
// standard error, and under --strict is refused before anything is computed.
TEST(Start, FromADocumentOfARunThatHadNotEndedSaysSo) {
    ScratchDir done;
    solved("small", done.path(), {"--iterations", "2"});
    json doc = json::parse(read_file(done.path() / "r.json"));
    ASSERT_EQ(doc["complete"], true);
    doc["complete"] = false;
    doc["iteration"] = 1;
    std::ofstream(done.path() / "killed.json") << doc.dump();
    const struct {
        const char* name;
        const char* document;
        std::vector<std::string> args;
        int status;
        std::string said; // how standard error begins
    } cases[] = {
        {"finished", "r.json", {}, 0, ""},
        {"killed",
         "killed.json",
         {},
         0,
         "olgui: warning: --start KILLED: its run had not ended when it was written (complete: "
         "false; killed, or still running), so the start is the guesses after its iteration 1, "
         "not those of a finished run\n"},
        {"killed, --strict",
         "killed.json",
         {"--strict"},
         2,
         "olgui: --start KILLED: its run had not ended when it was written (complete: false; "
         "killed, or still running), so the start is the guesses after its iteration 1, not "
         "those of a finished run\nolgui: --strict: the inputs have the faults above; nothing "
         "was computed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_case("small", dir.path());
        const std::string start = (done.path() / c.document).string();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", "--iterations", "1", "--start", start});
        const RunResult r = run_olgui(dir.path(), args, two_threads);
        EXPECT_EQ(r.status, c.status);
        std::string said = c.said;
        if (const auto at = said.find("KILLED"); at != std::string::npos)
            said.replace(at, 6, start);
        EXPECT_EQ(r.err.substr(0, said.size()), said);
        EXPECT_EQ(r.err.find("--start") != std::string::npos, !said.empty()) << r.err;
        EXPECT_EQ(fs::exists(dir.path() / "fa1a.txt"), c.status == 0);
    }
}

// Started near a fixed point, Anderson's secants can be trapped in a cycle
// that the halving steps do not know: here the start from the first
// document into a higher benefit cycles at a gap of about 1e-5 after 35
// iterations, where the built-in start converges. The run then goes on
// with damped steps from its best iteration, and converges too.
TEST(Start, AWarmStartWithAndersonConvergesWhereTheColdOneDoes) {
    ScratchDir done;
    solved("scen3", done.path(), {"--tol", "1e-9"});
    const std::string doc = (done.path() / "r.json").string();
    const std::vector<std::string> reform = {"--set", "varb=0.44", "--tol",
                                             "1e-9",  "--update",  "anderson"};
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        ScratchDir dir;
        std::vector<std::string> args = reform;
        if (warm) args.insert(args.end(), {"--start", doc});
        const json r = solved("scen3", dir.path(), args);
        const json& c = r["convergence"];
        EXPECT_TRUE(c["converged"].get<bool>());
        EXPECT_EQ(r["iteration"], c["iterations_run"]);
        if (!warm) {
            EXPECT_TRUE(c["damped_after"].is_null());
            continue;
        }
        // The Anderson steps ended as a cycle does; the damped ones went on
        // from the smallest gap before it.
        const int after = c["damped_after"];
        const std::vector<double> gaps = c["gap"];
        ASSERT_LT(after, int(gaps.size()));
        const double best = *std::min_element(gaps.begin(), gaps.begin() + after);
        EXPECT_GT(best, 1e-9);
        EXPECT_LT(gaps[std::size_t(after)], best);
    }
}

} // namespace
} // namespace olgui
