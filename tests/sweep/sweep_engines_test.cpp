// Sweeps beyond the local pool: under mpirun, and as a Slurm array job
// whose tasks are run here by hand, as Slurm would run them.
#include "sweep/sweep_case.hpp"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace olgui::testing {
namespace {

namespace fs = std::filesystem;

const std::string lists =
    std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.4\n";

// Each test starts from a completed local sweep. Its summary and results are the reference that
// the MPI and Slurm tests must reproduce.
class SweepEngines : public SweepCase {
  protected:
    void SetUp() override {
        SweepCase::SetUp();
        file = write("sweep.txt", lists);
        const RunResult r = sweep(file, root.path() / "local");
        // A fatal failure here keeps GoogleTest from running the test body, which would otherwise
        // compare against a summary that does not exist.
        ASSERT_EQ(r.status, 0) << r.err;
        local_summary = read_file(root.path() / "local" / "summary.csv");
    }
    fs::path file;
    std::string local_summary;
};

TEST_F(SweepEngines, MpirunGivesTheSummaryOfTheLocalPool) {
#if !defined(OLGUI_SWEEP_MPI)
    GTEST_SKIP() << "built without MPI";
#else
    // Three ranks may be more than the machine has slots for, which Open MPI refuses without
    // --oversubscribe. It also refuses to start as root unless told otherwise, as in many
    // containers.
    std::vector<std::string> argv = {OLGUI_MPIEXEC, "--oversubscribe", "-n", "3"};
    if (geteuid() == 0) argv.push_back("--allow-run-as-root");
    const fs::path out = root.path() / "mpi out";
    for (const char* a :
         {OLGUI_SWEEP_MPI, "sweep.txt", "-o", "mpi out", "--iterations", "3", "--threads", "1"})
        argv.push_back(a);
    const RunResult r = run_program(root.path(), argv);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(out / "summary.csv"), local_summary);
    // The summary shows only selected figures, so the full documents are compared too, minus the
    // fields that differ between runs.
    for (const char* name : {"0001", "0002", "0003", "0004"})
        EXPECT_EQ(stable_results(out / name / "results.json"),
                  stable_results(root.path() / "local" / name / "results.json"))
            << name;
    // One of the three ranks does not count as a worker, which leaves two.
    EXPECT_NE(r.err.find("4 of 4 scenarios to run on 2 worker ranks"), std::string::npos) << r.err;
#endif
}

TEST_F(SweepEngines, SlurmTasksRunTheirScenarioAndCollectGivesTheLocalSummary) {
    // Quoted into the script, the folder's name must reach olgui unchanged.
    const fs::path out = root.path() / "slurm 'out' $HOME";
    // With --slurm the sweep prepares the folders and the script but runs no scenario, as the loop
    // below confirms.
    RunResult r = sweep(file, out, {"--slurm", "--array-limit", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path script = out / "sweep.sbatch";
    const std::string text = read_file(script);
    EXPECT_NE(text.find("\n#SBATCH --array=1-4%2\n"), std::string::npos) << text;
    for (const char* name : {"0001", "0002", "0003", "0004"}) {
        EXPECT_TRUE(fs::exists(out / name / "Parameter.txt"));
        EXPECT_FALSE(fs::exists(out / name / "results.json"));
    }

    // Slurm tells a task its number through this variable. Setting it by hand and running the
    // script with /bin/sh takes the same path as a real array task.
    auto task = [&](int id) {
        return run_program(root.path(), {"/bin/sh", script.string()},
                           {"SLURM_ARRAY_TASK_ID=" + std::to_string(id)});
    };
    r = task(2);
    ASSERT_EQ(r.status, 0) << r.err;
    // A task must run its own scenario only.
    for (const char* name : {"0001", "0003", "0004"})
        EXPECT_FALSE(fs::exists(out / name / "results.json")) << name;
    EXPECT_EQ(stable_results(out / "0002" / "results.json"),
              stable_results(root.path() / "local" / "0002" / "results.json"));

    r = sweep(file, out, {"--collect"});
    // Collecting while scenarios 1, 3 and 4 have no results ends with status 1, yet it still
    // writes the summary that is read next.
    EXPECT_EQ(r.status, 1);
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    const auto local = csv_cells(local_summary);
    ASSERT_EQ(rows.size(), 5u);
    // All but the welfare gain against scenario 1, which has not run yet.
    auto without_gain = [&](std::vector<std::string> row) {
        // The column is located in the header of `rows` and erased from rows of both summaries, so
        // their headers must agree. The row is taken by value, which leaves the originals whole.
        const auto at = std::find(rows[0].begin(), rows[0].end(), "cev_vs_first") - rows[0].begin();
        row.erase(row.begin() + at);
        return row;
    };
    EXPECT_EQ(without_gain(rows[2]), without_gain(local[2]));
    EXPECT_EQ(rows[2][std::size_t(std::find(rows[0].begin(), rows[0].end(), "cev_vs_first") -
                                  rows[0].begin())],
              "");
    EXPECT_EQ(rows[1].back(), "not run");

    for (int id : {1, 3, 4}) ASSERT_EQ(task(id).status, 0) << id;
    r = sweep(file, out, {"--collect"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Once every scenario has run, the order in which the tasks ran (2, 1, 3, 4) must leave no
    // trace in the summary.
    EXPECT_EQ(read_file(out / "summary.csv"), local_summary);

    // The array covers 1 to 4, so the numbers just outside either end are refused with status 2.
    EXPECT_EQ(task(5).status, 2);
    EXPECT_EQ(task(0).status, 2);
}

TEST_F(SweepEngines, SubmitCallsSbatchFromThePathInTheOutputFolder) {
    const fs::path bin = root.path() / "bin", log = root.path() / "sbatch.log";
    fs::create_directory(bin);
    std::ofstream(bin / "sbatch") << "#!/bin/sh\npwd > '" << log.string()
                                  << "'\nprintf '%s\\n' \"$@\" >> '" << log.string() << "'\n";
    ::chmod((bin / "sbatch").c_str(), 0755);
    const fs::path out = root.path() / "submitted";
    const std::vector<std::string> args = {"sweep",      "sweep.txt", "-o",
                                           out.string(), "--slurm",   "--submit"};

    // The stub's folder comes first on the PATH, so it is found before any installed sbatch.
    RunResult r = run_olgui(root.path(), args, {"PATH=" + bin.string() + ":/usr/bin:/bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(log), out.string() + "\nsweep.sbatch\n");

    // Without the stub the submission fails, but the script stays in place and can still be
    // submitted by hand. This expects no sbatch in /usr/bin or /bin.
    r = run_olgui(root.path(), args, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sbatch is not on the PATH"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(out / "sweep.sbatch"));
}

} // namespace
} // namespace olgui::testing
