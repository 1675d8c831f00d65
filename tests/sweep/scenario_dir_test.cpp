#include "end_to_end.hpp"
#include "inputs/fingerprint.hpp"
#include "sweep/finished.hpp"
#include "sweep/scenario_dir.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/param_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace olgui::sweep {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

TEST(ScenarioParameters, ReplaceTheLineTheReaderFindsAndKeepTheRest) {
    const struct {
        const char* base;
        std::vector<std::string> keys, values;
        const char* expected;
    } cases[] = {
        {"b=0.99\ntheta=0.6 replacement rate\nvarb=0.4\n",
         {"theta"},
         {"0.5"},
         "b=0.99\ntheta=0.5\nvarb=0.4\n"},
        // Only the first line of a key counts; a later one stays, as the reader ignores it.
        {"nk=100\nnk=200\n", {"nk"}, {"30"}, "nk=30\nnk=200\n"},
        // "s" is not "scen", a blank before the key or the "=" hides the line, and keys are
        // case-sensitive: those lines stay and the key is appended.
        {"scen=1\n s=1\ns =1\nS=1\n", {"s"}, {"2.0"}, "scen=1\n s=1\ns =1\nS=1\ns=2.0\n"},
        {"b=0.99", {"theta", "varb"}, {"0.5", "0.3"}, "b=0.99\ntheta=0.5\nvarb=0.3\n"},
        {"", {"theta"}, {"0.5"}, "theta=0.5\n"},
        {"b=0.99\r\ntheta=0.6\r\nur=0.1",
         {"theta", "ur"},
         {"0.5", "0.2"},
         "b=0.99\r\ntheta=0.5\r\nur=0.2"},
        {"theta=0.6\nvarb=0.4\n", {}, {}, "theta=0.6\nvarb=0.4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(override_parameters(c.base, c.keys, c.values), c.expected);
    }
}

TEST(ScenarioParameters, TheReaderGetsTheOverriddenValues) {
    testing::ScratchDir dir;
    const std::string file = (dir.path() / "Parameter.txt").string();
    std::ofstream(file) << override_parameters("s=1.0 sigma\nscen=1\ntheta=0.6, comment\n",
                                               {"theta", "scen", "s", "nk"},
                                               {"2.5d-1", "3", "2", "40"});
    std::ostringstream notices;
    double theta = 0, s = 0;
    int32_t scen = 0, nk = 0;
    GETD("theta", file, theta, notices);
    GETD("s", file, s, notices);
    GETI("scen", file, scen, notices);
    GETI("nk", file, nk, notices);
    EXPECT_EQ(theta, 0.25);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(scen, 3);
    EXPECT_EQ(nk, 40);
    EXPECT_EQ(notices.str(), "");
}

TEST(ScenarioNames, SortInTheOrderOfTheScenarios) {
    EXPECT_EQ(scenario_name(1, 6), "0001");
    EXPECT_EQ(scenario_name(42, 9999), "0042");
    EXPECT_EQ(scenario_name(7, 10000), "00007");
    EXPECT_EQ(scenario_name(123456, 123456), "123456");
}

TEST(ScenarioFingerprint, ChangesWithEveryInput) {
    const std::string f = fingerprint("theta=0.5\n", "1 2 3", 20);
    EXPECT_EQ(f.size(), 16u);
    EXPECT_EQ(f, fingerprint("theta=0.5\n", "1 2 3", 20));
    EXPECT_NE(f, fingerprint("theta=0.6\n", "1 2 3", 20));
    EXPECT_NE(f, fingerprint("theta=0.5\n", "1 2 4", 20));
    EXPECT_NE(f, fingerprint("theta=0.5\n", "1 2 3", 3));
    // The parts are kept apart: moving text from one file to the other changes it.
    EXPECT_NE(fingerprint("ab", "c", 20), fingerprint("a", "bc", 20));
}

// A scenario folder as a finished run leaves it.
struct FinishedScenario : ::testing::Test {
    testing::ScratchDir root;
    Scenario s;
    void SetUp() override {
        s.index = 1;
        s.name = "0001";
        s.dir = root.path() / "out" / s.name;
        s.parameters = "theta=0.5\n";
        s.fingerprint = fingerprint(s.parameters, "profile", 3);
        claim_output_folder(s.dir.parent_path());
        write_inputs(s, "profile");
        write_results(3, 3);
        write_status(s.dir, {s.fingerprint, 0, ""});
    }
    // The results as the run writes them, with the fingerprint it computed.
    // `convergence`, when given, is that of a run to a tolerance.
    void write_results(int iteration, int iterations, const std::string& recorded = "",
                       const std::string& convergence = "") {
        std::ofstream(s.dir / files::results)
            << "{\"iteration\": " << iteration << ", \"iterations\": " << iterations
            << ", \"fingerprint\": \"" << (recorded.empty() ? s.fingerprint : recorded)
            << "\", \"results\": {}"
            << (convergence.empty() ? "" : ", \"convergence\": " + convergence) << "}";
    }
};

TEST_F(FinishedScenario, InputsAreWrittenAndLeftAloneWhenUnchanged) {
    EXPECT_EQ(read_file(s.dir / files::parameters), "theta=0.5\n");
    EXPECT_EQ(read_file(s.dir / files::profile), "profile");
    const auto written = fs::last_write_time(s.dir / files::parameters);
    write_inputs(s, "profile");
    EXPECT_EQ(fs::last_write_time(s.dir / files::parameters), written);
    s.parameters = "theta=0.6\n";
    write_inputs(s, "profile");
    EXPECT_EQ(read_file(s.dir / files::parameters), "theta=0.6\n");
}

TEST_F(FinishedScenario, IsFinishedOnlyWithItsInputsStatusAndLastIteration) {
    EXPECT_TRUE(is_finished(s));
    Status read;
    ASSERT_TRUE(read_status(s.dir, read));
    EXPECT_EQ(read.fingerprint, s.fingerprint);
    EXPECT_EQ(read.exit_status, 0);

    Scenario changed = s;
    changed.fingerprint = fingerprint("theta=0.6\n", "profile", 3);
    EXPECT_FALSE(is_finished(changed));

    write_results(2, 3); // stopped after iteration 2
    EXPECT_FALSE(is_finished(s));
    write_results(3, 3);
    write_status(s.dir, {s.fingerprint, 1, "run stopped"});
    EXPECT_FALSE(is_finished(s));
    // A run that missed its tolerance (status 3) ends on its best iteration,
    // which may come before the last, with the record of all it ran.
    const struct {
        int status, iteration, iterations_run;
        const char* converged;
        bool finished;
    } ends[] = {
        {3, 2, 3, "false", true},  // on its best, before the last
        {3, 3, 3, "false", true},  // the last was the best
        {3, 2, 2, "false", false}, // a record cut short
        {3, 2, 3, "true", false},  // converged runs end with 0
        {0, 2, 3, "false", false}, // status 0 only at the last iteration
        {0, 2, 2, "true", true},   // converged at iteration 2 of a record of 3
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(std::to_string(e.status) + " " + std::to_string(e.iteration));
        write_results(e.iteration, 3, "",
                      "{\"tolerance\": 0.001, \"converged\": " + std::string(e.converged) +
                          ", \"iterations_run\": " + std::to_string(e.iterations_run) + "}");
        write_status(s.dir, {s.fingerprint, e.status, "tolerance 0.001 not met"});
        const Completion c = check_scenario(s);
        EXPECT_EQ(c.outcome == Outcome::finished, e.finished) << c.message;
        if (e.finished) {
            EXPECT_EQ(c.status, std::to_string(e.status));
        }
    }
    write_results(3, 3);
    std::ofstream(s.dir / files::status) << "{\"fingerprint\": ";
    EXPECT_FALSE(is_finished(s));
    fs::remove(s.dir / files::status);
    EXPECT_FALSE(is_finished(s));
}

// What the sweep's own status says is not enough: the run's results must
// record the same inputs, and no one may still be writing them.
TEST_F(FinishedScenario, IsNotFinishedWhileWrittenOrForOtherInputsOfTheRun) {
    ASSERT_TRUE(is_finished(s));
    write_results(3, 3, fingerprint("theta=0.6\n", "profile", 3));
    EXPECT_EQ(check_scenario(s).status, "other inputs");
    write_results(3, 3);
    write_results(2, 3);
    EXPECT_EQ(check_scenario(s).status, "incomplete");
    write_results(3, 3);

    // A run of this very process is alive; one of pid 1 could not be ours.
    const std::string live =
        "." + std::string(files::results) + "." + std::to_string(::getpid()) + ".AbC123";
    std::ofstream(s.dir / live) << "{";
    EXPECT_EQ(check_scenario(s).status, "running");
    fs::remove(s.dir / live);
    write_status(s.dir, {s.fingerprint, -1, "running", ::getpid()});
    EXPECT_EQ(check_scenario(s).status, "running");
    write_status(s.dir, {s.fingerprint, 0, ""});
    EXPECT_TRUE(is_finished(s));
}

// A document that says whether its run ended and which report it goes
// with is taken at its word: the report beside it must be that very one.
TEST_F(FinishedScenario, TheDocumentMustBeOfAnEndedRunAndOfTheReportBesideIt) {
    const std::string report = "the report of iteration 3\n";
    std::ofstream(s.dir / files::report) << report;
    const auto document = [&](const char* complete, const std::string& digest) {
        std::ofstream(s.dir / files::results)
            << "{\"iteration\": 3, \"iterations\": 3, \"fingerprint\": \"" << s.fingerprint
            << "\", \"complete\": " << complete
            << ", \"report\": {\"file\": \"fa1a.txt\", \"digest\": \"" << digest
            << "\"}, \"results\": {}}";
    };
    const struct {
        const char* complete;
        std::string digest;
        std::string status; // of the check; "0" finished
    } cases[] = {
        {"true", digest_of(report), "0"},
        {"false", digest_of(report), "incomplete"}, // written while the run went on
        {"true", digest_of("the report of iteration 4\n"), "mismatched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.complete) + " " + c.digest);
        document(c.complete, c.digest);
        EXPECT_EQ(check_scenario(s).status, c.status) << check_scenario(s).message;
    }
    document("true", digest_of(report));
    fs::remove(s.dir / files::report);
    EXPECT_EQ(check_scenario(s).status, "mismatched");
}

// The sweep writes only into folders it made: not through a symlink, not
// into a folder without its marker, such as a user's own run.
TEST_F(FinishedScenario, FoldersTheSweepDidNotMakeAreRefused) {
    const fs::path elsewhere = root.path() / "elsewhere";
    fs::create_directory(elsewhere);
    Scenario other = s;
    other.name = "0002";
    other.dir = root.path() / "out" / other.name;
    auto refusal = [&] {
        try {
            write_inputs(other, "profile");
        } catch (const InputError& e) {
            return std::string(e.what());
        }
        return std::string();
    };

    fs::create_directory_symlink(elsewhere, other.dir);
    EXPECT_NE(refusal().find("is a symbolic link"), std::string::npos);
    fs::remove(other.dir);
    fs::create_directory_symlink(s.dir, other.dir); // even to a folder of the sweep
    EXPECT_NE(refusal().find("is a symbolic link"), std::string::npos);
    fs::remove(other.dir);
    fs::create_directory(other.dir);
    std::ofstream(other.dir / "fa1a.txt") << "a user's report\n";
    EXPECT_NE(refusal().find("is not a folder the sweep made"), std::string::npos);
    EXPECT_EQ(check_scenario(other).status, "refused");
    fs::remove_all(other.dir);
    std::ofstream(other.dir) << "a file\n";
    EXPECT_NE(refusal().find("is not a folder"), std::string::npos);

    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(read_file(other.dir), "a file\n");
}

} // namespace
} // namespace olgui::sweep
