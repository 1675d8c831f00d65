// olgui sweep on one machine: the scenario folders, the summary, failures,
// resuming and the table form.
#include "sweep/sweep_case.hpp"

#include <cstdlib>

namespace olgui::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two values for each of two keys make four scenarios. The trailing # remark also puts comments in
// a value line to the test.
const std::string lists =
    std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.4  # pensions\n";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using SweepLocal = SweepCase;

// Each scenario is held against a separate run of the program on the same inputs: first the
// parameter file, then the results document, the summary row and the report.
TEST_F(SweepLocal, TwoByTwoSweepGivesTheResultsOfFourSeparateRuns) {
    const fs::path out = root.path() / "out";
    // With -j 2 the order in which runs end is open, yet the summary rows must follow the scenario
    // index.
    const RunResult r = sweep(write("sweep.txt", lists), out, {"-j", "2"});
    ASSERT_EQ(r.status, 0) << r.err;

    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::string> header = {"index",
                                             "theta",
                                             "varb",
                                             "status",
                                             "r",
                                             "w",
                                             "knew",
                                             "kbar",
                                             "nnew",
                                             "wmin",
                                             "tau",
                                             "ginik",
                                             "ginieff",
                                             "giniy",
                                             "urate",
                                             "welfare",
                                             "gexp",
                                             "kq_change",
                                             "converged",
                                             "gap",
                                             "welfare_consumption",
                                             "welfare_leisure",
                                             "cev_vs_first",
                                             "top_grid_share",
                                             "message"};
    EXPECT_EQ(rows[0], header);
    // The first key varies slowest: scenarios 1 and 2 share theta 0.5, while 3 and 4 have 0.6.
    const char* order[4][2] = {{"0.5", "0.3"}, {"0.5", "0.4"}, {"0.6", "0.3"}, {"0.6", "0.4"}};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto& row = rows[i];
        // Ends the test on a short row, since the checks below index cells up to 22 directly.
        ASSERT_EQ(row.size(), header.size());
        const std::string name = "000" + std::to_string(i);
        EXPECT_EQ(row[0], std::to_string(i));
        EXPECT_EQ(row[1], order[i - 1][0]);
        EXPECT_EQ(row[2], order[i - 1][1]);
        EXPECT_EQ(row[3], "0");
        EXPECT_EQ(cell(rows, i, "message"), "");

        // The base has theta=0.6 and varb=0.4, so scenario 4 replaces both lines with themselves.
        const fs::path alone = run_alone(
            "alone " + name, {{"theta=0.6", "theta=" + row[1]}, {"varb=0.4", "varb=" + row[2]}});
        // Equal text, not just equal values: the sweep has to put its values into the file in the
        // form run_alone does.
        EXPECT_EQ(read_file(out / name / "Parameter.txt"), read_file(alone / "Parameter.txt"));
        const json doc = stable_results(alone / "results.json");
        EXPECT_EQ(stable_results(out / name / "results.json"), doc);
        // Columns 4 up to the one before message are results. The four left out have no entry of
        // their name in the results object: three are derived from the convergence record and
        // checked below, and cev_vs_first needs the first scenario as well. Equality is exact, as
        // the summary prints doubles so that they read back unchanged.
        for (std::size_t k = 4; k + 1 < header.size(); ++k)
            if (header[k] != "kq_change" && header[k] != "converged" && header[k] != "gap" &&
                header[k] != "cev_vs_first") {
                EXPECT_EQ(std::strtod(row[k].c_str(), nullptr),
                          doc["results"][header[k]].get<double>())
                    << header[k];
            }
        const auto& knew = doc["convergence"]["knew"];
        // After three iterations the lists in convergence have the indexes 0 to 2, so column 17,
        // kq_change, is the last step of knew.
        EXPECT_EQ(std::strtod(row[17].c_str(), nullptr),
                  knew[2].get<double>() - knew[1].get<double>());
        const json& c = doc["convergence"];
        EXPECT_EQ(row[18], c["converged"].get<bool>() ? "true" : "false");
        EXPECT_EQ(std::strtod(row[19].c_str(), nullptr), c["gap"][2].get<double>());
        // The welfare gain against the first scenario, nothing against itself.
        ASSERT_FALSE(row[22].empty());
        // A small margin, because comparing the first scenario with itself may leave a rounding
        // error instead of an exact zero.
        if (i == 1) {
            EXPECT_NEAR(std::strtod(row[22].c_str(), nullptr), 0, 1e-12);
        }
        // The report too, but for its date and run-time lines.
        const auto report = split_lines(read_file(out / name / "fa1a.txt"));
        const auto expected = split_lines(read_file(alone / "fa1a.txt"));
        // std::equal takes its length from the report alone, so unequal sizes have to stop the
        // test here, or it could read past the end of the expected lines.
        ASSERT_EQ(report.size(), expected.size());
        EXPECT_TRUE(std::equal(report.begin() + 2, report.end(), expected.begin() + 2));
    }
    // If the base folder's name reached a shell unquoted, its touch commands would create these
    // files.
    EXPECT_FALSE(fs::exists(root.path() / "pwned"));
    EXPECT_FALSE(fs::exists(root.path() / "pwned2"));
    EXPECT_TRUE(contains(r.err, "4 scenarios: 4 finished, 0 failed")) << r.err;
}

// nk comes first in the file and so varies slowest: scenarios 1 and 2 get nk = 30 and finish, 3
// and 4 get nk = 1 and fail. The sweep must still run the good ones and report on the bad ones.
TEST_F(SweepLocal, AScenarioWithABadValueFailsAlone) {
    const fs::path out = root.path() / "out";
    const RunResult r = sweep(
        write("sweep.txt", "base = " + std::string(base_name) + "\nnk = 30, 1\nvarb = 0.3, 0.4\n"),
        out);
    // The sweep's own status is 1 when scenarios fail; the 2 in the summary rows below is the
    // status of the single run.
    EXPECT_EQ(r.status, 1);
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (int i : {1, 2}) {
        EXPECT_EQ(rows[i][3], "0");
        // Column 4 is r, the first result: filled for a finished scenario, empty for a failed one.
        EXPECT_NE(rows[i][4], "");
        EXPECT_EQ(cell(rows, i, "message"), "");
    }
    for (int i : {3, 4}) {
        const std::string name = "000" + std::to_string(i);
        EXPECT_EQ(rows[i][1], "1");
        EXPECT_EQ(rows[i][3], "2");
        EXPECT_EQ(rows[i][4], "");
        EXPECT_TRUE(contains(cell(rows, i, "message"), "nk = 1")) << cell(rows, i, "message");
        EXPECT_TRUE(contains(r.err, "scenario " + name + " failed with status 2: ")) << r.err;
        EXPECT_FALSE(fs::exists(out / name / "results.json"));
    }
    EXPECT_TRUE(contains(r.err, "4 scenarios: 2 finished, 2 failed")) << r.err;
}

// A sequence on one output folder, where each sweep meets what the one before it left. The steps
// cannot be reordered without changing how many scenarios are expected to run.
TEST_F(SweepLocal, ARerunRunsOnlyWhatIsNotFinishedForTheSameInputs) {
    const fs::path out = root.path() / "out", file = write("sweep.txt", lists);
    ASSERT_EQ(sweep(file, out).status, 0);
    const std::string summary = read_file(out / "summary.csv");
    // last_write_time throws if results.json is missing, so reading a time also proves that the
    // file exists.
    auto written = [&](const char* name) {
        return fs::last_write_time(out / name / "results.json");
    };
    const auto first = written("0001"), second = written("0002"), fourth = written("0004");

    // Two kinds of unfinished work: 0003 has no folder, while 0002 still has its results.json but
    // no status. Both must run again, so results without a status do not count as finished.
    fs::remove_all(out / "0003");
    fs::remove(out / "0002" / "status.json"); // as a run stopped before its end leaves it
    RunResult r = sweep(file, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "2 of 4 scenarios to run")) << r.err;
    EXPECT_EQ(written("0001"), first);
    EXPECT_NE(written("0002"), second);
    EXPECT_EQ(written("0004"), fourth);
    // Byte for byte the same file, though half of its rows come from new runs.
    EXPECT_EQ(read_file(out / "summary.csv"), summary);

    // Changed inputs: the scenarios of the new theta value run, the others stay.
    write("sweep.txt",
          "base = " + std::string(base_name) + "\ntheta = 0.55, 0.6\nvarb = 0.3, 0.4\n");
    // 0001 and 0002 now stand for theta 0.55 and no longer match what their folders hold; 0003 and
    // 0004 keep theta 0.6 and their results.
    r = sweep(file, out);
    EXPECT_TRUE(contains(r.err, "2 of 4 scenarios to run")) << r.err;
    EXPECT_EQ(written("0004"), fourth);
    EXPECT_NE(read_file(out / "summary.csv"), summary);

    iterations = "2"; // another result than after three
    // The iteration count is part of what identifies a run, so no earlier result fits. The same
    // call repeated finds everything finished, and --force runs the lot even so.
    r = sweep(file, out);
    EXPECT_TRUE(contains(r.err, "4 of 4 scenarios to run")) << r.err;
    r = sweep(file, out);
    EXPECT_TRUE(contains(r.err, "all 4 scenarios finished before")) << r.err;
    r = sweep(file, out, {"--force"});
    EXPECT_TRUE(contains(r.err, "4 of 4 scenarios to run")) << r.err;
}

// The table spells out the four pairs in the order the lists produce, so even the index column
// agrees and the files can be compared as text.
TEST_F(SweepLocal, TheTableFormGivesTheSameSummaryAsTheLists) {
    ASSERT_EQ(sweep(write("lists.txt", lists), root.path() / "lists").status, 0);
    write("rows.csv", "theta,varb\n0.5,0.3\n0.5,0.4\n0.6,0.3\n0.6,0.4\n");
    const RunResult r =
        sweep(write("table.txt", "base = " + std::string(base_name) + "\ntable = rows.csv\n"),
              root.path() / "table");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(root.path() / "table" / "summary.csv"),
              read_file(root.path() / "lists" / "summary.csv"));
}

// Faults found while the sweep is being set up end it with status 2 and one line on stderr. The
// line numbers in the messages count from the base line, which is 1 in the cases that begin with
// b.
TEST_F(SweepLocal, FaultsOfTheSweepEndItBeforeAnythingRuns) {
    const std::string b = "base = " + std::string(base_name) + "\n";
    // The third line has one value where the header names two keys.
    write("bad.csv", "theta,varb\n0.5,0.3\n0.5\n");
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {b + "theta = 0.5\nsigma = 2\n", "sweep.txt:3: unknown key \"sigma\""},
        {b + "theta =\n", "sweep.txt:2: theta has no values"},
        {b + "theta = 0.5, 0.6x\n", "sweep.txt:2: theta: 0.6x is not a number"},
        {b + "table = bad.csv\n", "bad.csv:3: 1 values for 2 keys"},
        {b + "table = none.csv\n", "none.csv: file not found"},
        {"base = nowhere\ntheta = 0.5\n", "nowhere/Parameter.txt: file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases can share this path because none of them may create it, which the last check
        // of the loop confirms.
        const fs::path out = root.path() / "out";
        const RunResult r = sweep(write("sweep.txt", c.text), out);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(split_lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("olgui: ", 0), 0u) << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// --strict looks at every scenario before any runs: the one with a slip
// stops them all, and says which it is.
TEST_F(SweepLocal, StrictChecksEveryScenarioBeforeAnyRuns) {
    const fs::path out = root.path() / "out";
    const RunResult r =
        sweep(write("sweep.txt", "base = " + std::string(base_name) + "\nvarb = 0.3, -0.4\n"), out,
              {"--strict"});
    EXPECT_EQ(r.status, 2);
    const auto lines = split_lines(r.err);
    // One line for the scenario at fault and one for the sweep. Scenario 0001 has varb = 0.3 and
    // must not be mentioned.
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "olgui: scenario 0002: Parameter.txt: varb = -0.4 is outside its usual "
                        "range 0 or above");
    EXPECT_EQ(lines[1], "olgui: --strict: 1 of 2 scenarios have faults in their inputs; nothing "
                        "was run");
    EXPECT_FALSE(fs::exists(out));
    // Keys the sweep sets itself are no slip in a scenario that does not read
    // them, as in a table of the five regimes.
    const RunResult regimes = sweep(write("regimes.txt", "base = " + std::string(base_name) +
                                                             "\nscen = 1\ngexpui = 0.0204\n"
                                                             "r0 = 0.0193\nw0 = 1.4989\n"
                                                             "tr0 = 0.0092\nlabor0 = 0.3774\n"),
                                    out, {"--strict"});
    EXPECT_EQ(regimes.status, 0) << regimes.err;
}

// Collected with other options than the runs had, the summary would call
// every finished scenario "not run with these inputs".
TEST_F(SweepLocal, CollectWithOtherOptionsWritesNothing) {
    const struct {
        std::vector<std::string> ran, collect;
        const char* says;
    } cases[] = {
        {{"--iterations", "3"},
         {"--iterations", "4"},
         "scenario 0001 ran with --iterations 3, not --iterations 4"},
        {{"--iterations", "3"},
         {"--tol", "1e-3"},
         "scenario 0001 ran with --iterations 3, not --tol 0.001 --max-iterations 500"},
        {{"--iterations", "3"},
         {"--iterations", "3", "--update", "anderson"},
         "scenario 0001 ran with --iterations 3, not --iterations 3 --update anderson"},
        {{"--tol", "1e-3", "--max-iterations", "5"},
         {"--tol", "1e-3"},
         "scenario 0001 ran with --tol 0.001 --max-iterations 5, not --tol 0.001 "
         "--max-iterations 500"},
        {{"--iterations", "3", "--assets", "continuous"},
         {"--iterations", "3"},
         "scenario 0001 ran with --iterations 3 --assets continuous, not --iterations 3"},
    };
    // Otherwise sweep() would add --iterations 3 to the options of each case.
    iterations = "";
    const fs::path file = write("sweep.txt", lists);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const fs::path out = root.path() / "out";
        // Without this, scenarios finished in the case before would still be lying in the folder.
        fs::remove_all(out);
        // The status is left unchecked: a case limited to five iterations may miss its tolerance,
        // which gives a sweep a status other than 0.
        sweep(file, out, c.ran);
        const std::string summary = read_file(out / "summary.csv");
        std::vector<std::string> args = {"sweep", file.string(), "-o", out.string(), "--collect"};
        args.insert(args.end(), c.collect.begin(), c.collect.end());
        const RunResult r = run_olgui(root.path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "olgui: --collect: " + std::string(c.says) +
                             "; collect with the same options (nothing was written)\n");
        // A refused collect must leave the summary of the sweep as it was.
        EXPECT_EQ(read_file(out / "summary.csv"), summary);
        // The first five arguments, sweep, the file, -o, the folder and --collect, stay; the
        // options of the refused attempt go and those of the sweep take their place.
        args.erase(args.begin() + 5, args.end());
        args.insert(args.end(), c.ran.begin(), c.ran.end());
        // Tested against 2 and not for 0, since collecting runs that missed their tolerance need
        // not end with 0.
        EXPECT_NE(run_olgui(root.path(), args).status, 2); // as they ran, it collects
    }
}

// --tol, --max-iterations, --update and --assets go to every run and into
// what identifies its inputs; the summary tells which runs met the tolerance.
// A run that missed it has finished on its best iteration: a resume
// leaves it, and the sweep ends with the status of a missed tolerance.
TEST_F(SweepLocal, ARunToAToleranceIsPassedOnAndIdentifiesTheScenario) {
    const fs::path out = root.path() / "out", file = write("sweep.txt", lists);
    // An iteration count from the fixture would go along with --tol; here the tolerance decides
    // when a run stops.
    iterations = "";
    const std::vector<std::string> met = {"--tol", "1e-3"},
                                   missed = {"--tol", "1e-3", "--max-iterations", "5"};
    RunResult r = sweep(file, out, met);
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(rows, i, "status"), "0");
        EXPECT_EQ(cell(rows, i, "converged"), "true");
        EXPECT_LT(std::stod(cell(rows, i, "gap")), 1e-3);
    }
    const json doc = json::parse(read_file(out / "0001" / "results.json"));
    EXPECT_EQ(doc["convergence"]["tolerance"], 1e-3);
    // Meeting the tolerance takes more than five iterations, so the limit of 5 in `missed` is sure
    // to cut the run short further down.
    EXPECT_GT(doc["iterations"], 5);
    EXPECT_TRUE(contains(sweep(file, out, met).err, "all 4 scenarios finished before"));

    // The element type is written out because a range-for over a braced list has to deduce one
    // common type. The last set trades the tolerance for a fixed count.
    for (const auto& other : {std::vector<std::string>{"--tol", "1e-4"},
                              std::vector<std::string>{"--tol", "1e-3", "--update", "anderson"},
                              std::vector<std::string>{"--tol", "1e-3", "--assets", "continuous"},
                              std::vector<std::string>{"--iterations", "3"}}) {
        SCOPED_TRACE(other[1]);
        // The sweep's status does not matter here, only how many scenarios it set out to run.
        r = sweep(file, out, other);
        EXPECT_TRUE(contains(r.err, "4 of 4 scenarios to run")) << r.err;
    }

    r = sweep(file, out, missed);
    // Status 3 stands apart from the 1 of a sweep with failed scenarios: these runs count as
    // finished and have results.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(contains(r.err, "scenario 0001 done, tolerance 0.001 not met: stopped at the "
                                "limit of 5 iterations"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "4 scenarios: 4 finished, 0 failed; 4 did not meet the tolerance"))
        << r.err;
    rows = csv_cells(read_file(out / "summary.csv"));
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(rows, i, "status"), "3");
        EXPECT_EQ(cell(rows, i, "converged"), "false");
        EXPECT_GT(std::stod(cell(rows, i, "gap")), 1e-3);
        // A missed tolerance still leaves results in the row, unlike a failure, whose result cells
        // are empty.
        EXPECT_FALSE(cell(rows, i, "knew").empty());
        EXPECT_TRUE(contains(cell(rows, i, "message"), "tolerance 0.001 not met"))
            << rows[i].back();
    }
    r = sweep(file, out, missed);
    // Nothing runs this time, so the 3 has to come from what the earlier runs left in their
    // folders.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(contains(r.err, "all 4 scenarios finished before")) << r.err;
}

// With --warm each run starts from the results of the nearest scenario
// finished before it, of the same grid only, and ends where a run from the
// start values ends, to the tolerance; the start changes nothing that
// identifies the scenario, so a cold sweep's runs count as finished.
TEST_F(SweepLocal, AWarmSweepStartsEachRunFromTheNearestFinishedScenarioOfItsGrid) {
    iterations = "";
    const fs::path file =
        write("sweep.txt", std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nnl = 4, 5\n");
    const fs::path cold = root.path() / "cold", warm = root.path() / "warm";
    // With one run at a time, scenarios 1 and 2 are finished before 3 and 4 start; several at once
    // would leave the choice of start to timing. The tolerance is ten times tighter than the 1e-5
    // allowed between warm and cold results.
    const std::vector<std::string> tol = {"--tol", "1e-6", "-j", "1"};
    ASSERT_EQ(sweep(file, cold, tol).status, 0);
    std::vector<std::string> warmly = tol;
    warmly.push_back("--warm");
    const RunResult r = sweep(file, warm, warmly);
    ASSERT_EQ(r.status, 0) << r.err;
    // Scenarios 1 and 2 have no finished one of their grid before them.
    const char* from[] = {nullptr, nullptr, "0001", "0002"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string name = "000" + std::to_string(i + 1);
        const json doc = json::parse(read_file(warm / name / "results.json"));
        const json solved_cold = json::parse(read_file(cold / name / "results.json"));
        // Without a start document the run takes the same path as the cold one, so its results
        // must be equal, not just close.
        if (from[i] == nullptr) {
            EXPECT_TRUE(doc["solve"]["start_document"].is_null());
            EXPECT_EQ(doc["results"], solved_cold["results"]);
            continue;
        }
        const fs::path start = warm / from[i] / "results.json";
        EXPECT_EQ(doc["solve"]["start_document"], start.string());
        const json before = json::parse(read_file(start));
        // The start values are copied from the results of the earlier scenario, so they agree
        // exactly.
        for (const char* key : {"kbar", "nbar", "lbar", "tau", "wmin"})
            EXPECT_EQ(doc["solve"]["start"][key], before["results"][key]) << key;
        EXPECT_TRUE(doc["convergence"]["converged"].get<bool>());
        // Warm and cold runs approach the solution from different points and stop within the
        // tolerance, not on the same digits. The ratio makes the margin relative, whatever the
        // size of the value.
        for (const char* key : {"r", "ky", "tau", "lbar"})
            EXPECT_NEAR(doc["results"][key].get<double>() /
                            solved_cold["results"][key].get<double>(),
                        1, 1e-5)
                << key;
        EXPECT_EQ(doc["fingerprint"], solved_cold["fingerprint"]);
    }
    // Since the fingerprints agree, a sweep with --warm over the cold folder has nothing left to
    // run.
    EXPECT_TRUE(contains(sweep(file, cold, warmly).err, "all 4 scenarios finished before"));
}

} // namespace
} // namespace olgui::testing
