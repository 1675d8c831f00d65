// What a run says about its own convergence: the verdict of a default run,
// and runs to a tolerance that meet it or end on their best iteration.
#include "end_to_end.hpp"
#include "report/fields.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// A case of tests/data, or the example beside them.
void copy_inputs(const std::string& name, const fs::path& dir) {
    if (name != "example") return copy_case(name, dir);
    const fs::path example = fs::path(OLGUI_TEST_DATA) / ".." / ".." / "examples" / "baseline";
    for (const char* file : {"Parameter.txt", "germanprod.txt"})
        fs::copy_file(example / file, dir / file);
}

bool starts_with(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

// Hours at their bound leave the capital record cycling for ever; the
// example settles well within 20 iterations. --quiet keeps the finding.
TEST(Verdict, OnlyARunThatHasNotConvergedSaysSo) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* verdict; // the start of the one line, or empty for none
    } cases[] = {
        {"bound", {"--quiet"}, "olgui: not converged after 20 iterations: knew/kbar - 1 = "},
        {"bound", {"--progress"}, "olgui: not converged after 20 iterations: knew/kbar - 1 = "},
        {"example", {"--quiet"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + ::testing::PrintToString(c.args));
        ScratchDir dir;
        copy_inputs(c.name, dir.path());
        const RunResult r = run_olgui(dir.path(), c.args, two_threads);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> err = split_lines(r.err);
        if (std::string(c.verdict).empty()) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        ASSERT_FALSE(err.empty());
        const std::string& line = err.back();
        EXPECT_TRUE(starts_with(line, c.verdict)) << line;
        EXPECT_NE(line.find("(tolerance 1e-06); the capital record repeats every "),
                  std::string::npos)
            << line;
        // The progress lines of the status line come before it, each one line.
        for (std::size_t i = 0; i + 1 < err.size(); ++i)
            EXPECT_TRUE(starts_with(err[i], "iteration ")) << err[i];
    }
}

struct Ended {
    RunResult run;
    json results;
    std::vector<std::string> report;
};

// `before`, when given, is a run made first in the same folder.
Ended run_to(const std::string& name, const std::vector<std::string>& args,
             const std::vector<std::string>& before = {}) {
    ScratchDir dir;
    copy_inputs(name, dir.path());
    if (!before.empty()) {
        EXPECT_EQ(run_olgui(dir.path(), before, two_threads).status, 0);
    }
    std::vector<std::string> all = {"--quiet", "--json", "r.json"};
    all.insert(all.end(), args.begin(), args.end());
    Ended e{run_olgui(dir.path(), all, two_threads), json(), {}};
    if (fs::exists(dir.path() / "r.json"))
        e.results = json::parse(read_file(dir.path() / "r.json"));
    e.report = split_lines(read_file(dir.path() / "fa1a.txt"));
    return e;
}

// A report whose record holds `run` iterations, of the iteration `q`, whose
// head agrees with the results document.
void expect_report_of(const Ended& e, int nk, int run, int q) {
    ASSERT_EQ(e.report.size(), std::size_t(484 + nk + run));
    EXPECT_EQ(e.report[14], "q       " + integer(q, 4));
    EXPECT_EQ(e.report[10], "knew=   " + fixed(e.results["results"]["knew"], 8, 4));
    EXPECT_EQ(e.report.back(),
              "q,kq" + integer(run, 4) + fixed(e.results["convergence"]["knew"][run - 1], 8, 4));
}

TEST(Tolerance, AConvergingCaseEndsBelowItWithEitherUpdate) {
    for (const char* update : {"damped", "anderson"}) {
        SCOPED_TRACE(update);
        const Ended e = run_to("scen3", {"--tol", "1e-9", "--update", update});
        ASSERT_EQ(e.run.status, 0) << e.run.err;
        EXPECT_EQ(e.run.err, "");
        const json& c = e.results["convergence"];
        const int run = c["iterations_run"];
        EXPECT_EQ(c["converged"], true);
        EXPECT_EQ(c["tolerance"], 1e-9);
        EXPECT_EQ(e.results["iteration"], run);
        ASSERT_EQ(c["gap"].size(), std::size_t(run));
        EXPECT_LT(c["gap"][run - 1].get<double>(), 1e-9);
        EXPECT_GE(c["gap"][run - 2].get<double>(), 1e-9);
        expect_report_of(e, 30, run, run);
    }
}

// Hours at their bound: no fixed point to 1e-6 by halving. The run ends on
// the report of the iteration with the smallest gap, and says so.
TEST(Tolerance, ACyclingCaseEndsOnItsBestIterationWithStatus3) {
    const Ended e = run_to("bound", {"--tol", "1e-6"});
    EXPECT_EQ(e.run.status, 3) << e.run.err;
    ASSERT_EQ(split_lines(e.run.err).size(), 1u) << e.run.err;
    EXPECT_TRUE(starts_with(e.run.err, "olgui: tolerance 1e-06 not met: the capital record "
                                       "repeats every "))
        << e.run.err;

    const json& c = e.results["convergence"];
    const int run = c["iterations_run"];
    const std::vector<double> gaps = c["gap"];
    ASSERT_EQ(gaps.size(), std::size_t(run));
    const int best = int(std::min_element(gaps.begin(), gaps.end()) - gaps.begin()) + 1;
    EXPECT_LT(best, run);
    EXPECT_EQ(e.results["iteration"], best);
    EXPECT_EQ(c["converged"], false);
    EXPECT_TRUE(c["cycle_period"].is_number());
    EXPECT_NE(e.run.err.find("; the report is that of iteration " + std::to_string(best) +
                             ", the smallest gap: "),
              std::string::npos)
        << e.run.err;
    expect_report_of(e, 25, run, best);
}

// The small case of the third scenario has two fixed points on its grid:
// the damped update finds one from every start, Anderson's the other from
// the built-in start. The check finds both and says so with status 3; with
// a lower replacement rate there is one. Started from a document of the
// first, the scaled starts are scaled from its capital, and find a third.
// The document says how the run itself was solved.
TEST(CheckUnique, FindsEveryFixedPointOfTheGrid) {
    const std::vector<std::string> first = {"--quiet", "--tol", "1e-9", "--json", "a.json"};
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> before;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {{"--tol", "1e-9", "--check-unique"},
         {},
         3,
         {"olgui: check-unique: 6 solves to 1e-09, from the start capital 2.5 scaled by 0.5, 1 "
          "and 2 with either update",
          "olgui:   fixed point 1: knew = 1.50020796, nnew = 0.193963834, tau = 0.261809193; "
          "found by damped from kbar = 2.5 (this run), damped from kbar = 1.25, damped from kbar "
          "= 5, anderson from kbar = 1.25",
          "olgui:   fixed point 2: knew = 1.39347375, nnew = 0.193963834, tau = 0.264370958; "
          "found by anderson from kbar = 2.5, anderson from kbar = 5",
          "olgui: check-unique: 2 distinct fixed points on these grids: which one a run finds "
          "depends on how it is solved, and so do the results and any welfare comparison"}},
        {{"--tol", "1e-9", "--check-unique", "--set", "theta=0.5"},
         {},
         0,
         {"olgui: check-unique: one fixed point, found by all 6 solves"}},
        {{"--tol", "1e-9", "--check-unique", "--start", "a.json"},
         first,
         3,
         {"olgui: check-unique: 6 solves to 1e-09, from the start capital 1.50021 scaled by 0.5, "
          "1 and 2 with either update",
          "olgui:   fixed point 1: knew = 1.50020796, nnew = 0.193963834, tau = 0.261809193; "
          "found by damped from kbar = 1.50021 (this run), damped from kbar = 3.00042, anderson "
          "from kbar = 0.750104, anderson from kbar = 1.50021",
          "olgui:   fixed point 2: knew = 1.39347375, nnew = 0.193963834, tau = 0.264370958; "
          "found by damped from kbar = 0.750104",
          "olgui:   fixed point 3: knew = 1.41045774, nnew = 0.193963834, tau = 0.263945774; "
          "found by anderson from kbar = 3.00042",
          "olgui: check-unique: 3 distinct fixed points on these grids: which one a run finds "
          "depends on how it is solved, and so do the results and any welfare comparison"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Ended e = run_to("scen3", c.args, c.before);
        EXPECT_EQ(e.run.status, c.status) << e.run.err;
        const std::vector<std::string> err = split_lines(e.run.err);
        for (const std::string& line : c.said)
            EXPECT_NE(std::find(err.begin(), err.end(), line), err.end()) << e.run.err;
        // The run's own results are those of the run asked for.
        const json& solve = e.results["solve"];
        EXPECT_EQ(solve["update"], "damped");
        EXPECT_EQ(solve["tolerance"], 1e-9);
        EXPECT_EQ(solve["iterations"], 500);
        if (c.before.empty()) {
            EXPECT_EQ(solve["start"]["kbar"], 2.5);
        }
        EXPECT_EQ(solve["start_document"].is_null(), c.before.empty());
        EXPECT_EQ(e.results["iteration"], e.results["convergence"]["iterations_run"]);
    }
}

} // namespace
} // namespace olgui
