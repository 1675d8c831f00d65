// Sweeps of transitions (olgui sweep --transition BASE): every scenario the
// reform of a transition from one base, whose steady state is solved once.
// A summary row must be what the scenario's transition run alone says, on
// the pool and under mpirun alike; a sweep killed in a transition resumes
// with it; a scenario that is not the base's economy is refused alone.
#include "sweep/slurm.hpp"
#include "sweep/sweep_case.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace olgui::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> path_options = {"--periods", "40"};

// On this small grid these paths of 40 periods converge, but none has
// arrived at its reform's steady state (capital in period 40 is 0.2 % to
// 6 % from it): each transition ends with status 3, and a sweep of them
// with it, every scenario finished.
constexpr int path_status = 3;

// A summary's rows without the seconds each transition took, which no two
// runs share.
std::vector<std::vector<std::string>> without_seconds(const std::string& text) {
    auto rows = csv_cells(text);
    const auto at = std::find(rows[0].begin(), rows[0].end(), "seconds") - rows[0].begin();
    for (auto& row : rows) row.erase(row.begin() + at);
    return rows;
}

class TransitionSweep : public SweepCase {
  protected:
    void SetUp() override {
        SweepCase::SetUp();
        iterations.clear();
        // At theta = 0.5 the case has one steady state, which these pension
        // cuts and rises reach in a dozen path iterations.
        std::string text = read_file(base / "Parameter.txt");
        text.replace(text.find("theta=0.6"), 9, "theta=0.5");
        std::ofstream(base / "Parameter.txt") << text;
        file =
            write("sweep.txt", std::string("base = ") + base_name + "\nvarb = 0.3, 0.38, 0.45\n");
    }
    RunResult sweep_of(const fs::path& out, std::vector<std::string> more = {}) {
        more.insert(more.begin(), {"--transition", base.string()});
        more.insert(more.end(), path_options.begin(), path_options.end());
        return sweep(file, out, more);
    }
    fs::path file;
};

// Each row holds what the document of the same transition run alone says,
// cell for cell: the sweep runs exactly olgui transition OUT/base OUT/NNNN,
// from the base's finished steady state.
TEST_F(TransitionSweep, EachRowIsWhatTheTransitionRunAloneSays) {
    const fs::path out = root.path() / "out";
    const RunResult r = sweep_of(out);
    ASSERT_EQ(r.status, path_status) << r.err;
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 4u);
    const json base_doc = json::parse(read_file(out / "base" / "results.json"));
    EXPECT_TRUE(base_doc["convergence"]["converged"].get<bool>());
    for (std::size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "000" + std::to_string(i);
        const fs::path alone = root.path() / ("alone" + name);
        std::vector<std::string> args = {
            "transition",          (out / "base").string(),
            (out / name).string(), "-o",
            alone.string(),        "--quiet",
            "--threads",           "2",
            "--base-start",        (out / "base" / "results.json").string()};
        args.insert(args.end(), path_options.begin(), path_options.end());
        const RunResult t = run_olgui(root.path(), args);
        const json d = json::parse(read_file(alone / "transition.json"));
        EXPECT_EQ(cell(rows, i, "status"), std::to_string(t.status));
        EXPECT_EQ(cell(rows, i, "verdict"), d["convergence"]["end"]);
        EXPECT_EQ(cell(rows, i, "equilibrium"), d["equilibrium"] == true ? "yes" : "no");
        EXPECT_EQ(std::stoi(cell(rows, i, "path_iterations")), d["convergence"]["iterations_run"]);
        auto number = [&](const std::string& column) { return std::stod(cell(rows, i, column)); };
        EXPECT_EQ(number("gap"), d["convergence"]["gap"].get<double>());
        EXPECT_EQ(number("cev_born_last"), d["cohorts"]["born"][39]["cev"].get<double>());
        for (const int age : {1, 20, 40, 60})
            EXPECT_EQ(number("cev_age_" + std::to_string(age)),
                      d["cohorts"]["alive"][std::size_t(age - 1)]["cev"].get<double>())
                << age;
        EXPECT_EQ(number("alive_share_gaining"), d["cohorts"]["alive_share_gaining"].get<double>());
        // Not compensated: no efficiency gain.
        EXPECT_EQ(cell(rows, i, "efficiency_gain"), "");
        EXPECT_EQ(cell(rows, i, "compensation_verdict"), "");
        EXPECT_GT(number("seconds"), 0);
        EXPECT_EQ(d["base"]["convergence"]["start_document"],
                  (out / "base" / "results.json").string());
        EXPECT_DOUBLE_EQ(d["reform"]["parameters"]["varb"].get<double>(),
                         std::stod(cell(rows, i, "varb")));
    }
    // The pension cut of the first row makes the retired at the reform
    // lose, and the rise of the last makes them gain.
    EXPECT_LT(std::stod(cell(rows, 1, "cev_age_60")), 0);
    EXPECT_GT(std::stod(cell(rows, 3, "cev_age_60")), 0);
    EXPECT_NE(r.err.find("the steady state of the base first"), std::string::npos) << r.err;
}

// --compensate goes on to every transition, and the summary has its
// efficiency gain and how its compensated path ended, as its document.
TEST_F(TransitionSweep, CompensatedEachRowHasTheEfficiencyGainOfItsDocument) {
    const fs::path out = root.path() / "compensated";
    const RunResult r = sweep_of(out, {"--compensate", "--max-iterations", "6"});
    ASSERT_NE(r.status, 2) << r.err;
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const json d = json::parse(
            read_file(out / ("000" + std::to_string(i)) / "transition" / "transition.json"));
        const json& c = d["compensation"];
        EXPECT_EQ(std::stod(cell(rows, i, "efficiency_gain")), c["efficiency_gain"].get<double>());
        EXPECT_EQ(cell(rows, i, "compensation_verdict"), c["convergence"]["end"]);
    }
}

TEST_F(TransitionSweep, MpirunGivesTheSummaryOfThePool) {
#if !defined(OLGUI_SWEEP_MPI)
    GTEST_SKIP() << "built without MPI";
#else
    ASSERT_EQ(sweep_of(root.path() / "pool").status, path_status);
    std::vector<std::string> argv = {OLGUI_MPIEXEC, "--oversubscribe", "-n", "3"};
    if (geteuid() == 0) argv.push_back("--allow-run-as-root");
    for (const std::string& a : {std::string(OLGUI_SWEEP_MPI), file.string(), std::string("-o"),
                                 (root.path() / "mpi").string(), std::string("--threads"),
                                 std::string("1"), std::string("--transition"), base.string()})
        argv.push_back(a);
    argv.insert(argv.end(), path_options.begin(), path_options.end());
    const RunResult r = run_program(root.path(), argv);
    ASSERT_EQ(r.status, path_status) << r.err;
    EXPECT_EQ(without_seconds(read_file(root.path() / "mpi" / "summary.csv")),
              without_seconds(read_file(root.path() / "pool" / "summary.csv")));
#endif
}

// As a Slurm array job: of two tasks at once one solves the base and the
// other waits for it, a later one finds it solved, and --collect gives the
// summary of the pool. The script names BASE and the words, quoted.
TEST_F(TransitionSweep, SlurmTasksSolveTheBaseOnceAndCollectGivesThePoolsSummary) {
    const fs::path out = root.path() / "slurm";
    ASSERT_EQ(sweep_of(out, {"--slurm"}).status, 0);
    const fs::path script = out / "sweep.sbatch";
    EXPECT_NE(read_file(script).find("--transition " + sweep::shell_quote(base.string()) +
                                     " '--periods' '40' --quiet"),
              std::string::npos)
        << read_file(script);
    auto task = [&](int id) {
        return run_program(root.path(), {"/bin/sh", script.string()},
                           {"SLURM_ARRAY_TASK_ID=" + std::to_string(id), "SLURM_CPUS_PER_TASK=1"});
    };
    // Two at once: one solves the base while the other waits for it.
    RunResult first, second;
    std::thread beside([&] { second = task(2); });
    first = task(1);
    beside.join();
    EXPECT_EQ(first.status, path_status) << first.err;
    EXPECT_EQ(second.status, path_status) << second.err;
    const fs::path solved = out / "base" / "results.json";
    const std::string base_results = read_file(solved);
    const auto when = fs::last_write_time(solved);
    EXPECT_EQ(task(3).status, path_status);
    EXPECT_EQ(read_file(solved), base_results);
    EXPECT_EQ(fs::last_write_time(solved), when);

    ASSERT_EQ(sweep_of(out, {"--collect"}).status, path_status);
    ASSERT_EQ(sweep_of(root.path() / "pool").status, path_status);
    EXPECT_EQ(without_seconds(read_file(out / "summary.csv")),
              without_seconds(read_file(root.path() / "pool" / "summary.csv")));
}

// Killed outright while the second transition runs, the sweep leaves the
// first finished; the same command again skips it, runs the second again
// and gives the summary of a sweep that was never stopped.
TEST_F(TransitionSweep, KilledInTheSecondTransitionItResumesWithIt) {
    const fs::path out = root.path() / "out";
    std::vector<std::string> args = {OLGUI_EXE,    "sweep",   file.string(),  "-o",
                                     out.string(), "--quiet", "-j",           "1",
                                     "--threads",  "1",       "--transition", base.string()};
    args.insert(args.end(), path_options.begin(), path_options.end());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(OLGUI_EXE, argv.data());
        _exit(127);
    }
    const fs::path second = out / "0002" / "transition" / "transition.json";
    const bool caught = wait_for([&] { return fs::exists(second); }, std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(caught);
    const json stopped = json::parse(read_file(second));
    ASSERT_EQ(stopped["convergence"]["end"], "running") << "the second ended before the kill";
    const std::string first = read_file(out / "0001" / "transition" / "transition.json");
    // The runs end by the signal the kernel sends them once the sweep is gone.
    ASSERT_TRUE(wait_for([&] {
        // The folder stays locked while they go on.
        if (sweep_of(out, {"--collect"}).status == 2) return false;
        return cell(csv_cells(read_file(out / "summary.csv")), 2, "status") != "running";
    }));
    EXPECT_EQ(cell(csv_cells(read_file(out / "summary.csv")), 2, "message"),
              "the run was stopped before its end");

    const RunResult resumed = sweep_of(out);
    ASSERT_EQ(resumed.status, path_status) << resumed.err;
    EXPECT_NE(resumed.err.find("2 of 3 scenarios to run"), std::string::npos) << resumed.err;
    EXPECT_EQ(read_file(out / "0001" / "transition" / "transition.json"), first);
    ASSERT_EQ(sweep_of(root.path() / "whole").status, path_status);
    EXPECT_EQ(without_seconds(read_file(out / "summary.csv")),
              without_seconds(read_file(root.path() / "whole" / "summary.csv")));
}

// A scenario that changes s is another economy: its row says refused with
// the transition's own message, and the others run. With --strict the
// sweep ends before it writes anything.
TEST_F(TransitionSweep, AScenarioThatChangesSIsRefusedAndTheOthersRun) {
    file = write("sweep.txt", std::string("base = ") + base_name + "\ns = 2.0, 2.5\nvarb = 0.38\n");
    const fs::path out = root.path() / "out";
    const RunResult r = sweep_of(out);
    EXPECT_EQ(r.status, 1) << r.err;
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(cell(rows, 1, "status"), std::to_string(path_status));
    EXPECT_EQ(cell(rows, 2, "status"), "refused");
    const std::string says =
        (out / "base").string() + " and " + (out / "0002").string() + " differ in s (2 and 2.5)";
    EXPECT_NE(cell(rows, 2, "message").find(says), std::string::npos) << cell(rows, 2, "message");
    EXPECT_EQ(cell(rows, 2, "verdict"), "");
    EXPECT_FALSE(fs::exists(out / "0002" / "transition"));
    EXPECT_NE(r.err.find("scenario 0002 refused: " + says), std::string::npos) << r.err;

    const fs::path strict = root.path() / "strict";
    const RunResult s = sweep_of(strict, {"--strict"});
    EXPECT_EQ(s.status, 2);
    EXPECT_NE(s.err.find("differ in s (2 and 2.5)"), std::string::npos) << s.err;
    EXPECT_FALSE(fs::exists(strict));
}

} // namespace
} // namespace olgui::testing
