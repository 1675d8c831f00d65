/*
 * Checks the three pieces that turn a sweep into a Slurm array job: quoting words for the shell,
 * writing the batch script from a SlurmJob, and finding a program on a PATH string. Quoting is
 * tested by passing words through a real /bin/sh. The script is only compared as text, so these
 * tests need no Slurm.
 */
#include "sweep/slurm.hpp"

#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace olgui::sweep {
namespace {

namespace fs = std::filesystem;

TEST(SweepSlurm, QuotedWordsReachTheProgramUnchanged) {
    testing::ScratchDir dir;
    const std::vector<std::string> words = {
        "plain", "with blanks", "it's", "'", "$HOME `id` $(id) \"q\" \\ ; & | * ?", "line\nbreak",
        "",
    };
    for (const auto& w : words) {
        // The bar printed after %s marks where the word ends, so a lost or added trailing
        // character shows up.
        const testing::RunResult r =
            testing::run_program(dir.path(), {"/bin/sh", "-c", "printf '%s|' " + shell_quote(w)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, w + "|") << shell_quote(w);
    }
}

TEST(SweepSlurm, ScriptIsAnArrayJobOfTheScenarios) {
    SlurmJob job;
    job.olgui = "/opt/olgui/bin/olgui";
    job.sweep_file = "/home/me/it's a sweep.txt";
    job.out = "/scratch/out";
    job.tasks = 6;
    job.threads = 4;
    job.choice.iterations = 20;
    const std::string plain = slurm_script(job);
    EXPECT_EQ(plain.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(plain.find("\n#SBATCH --array=1-6\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n#SBATCH --cpus-per-task=4\n"), std::string::npos) << plain;
    // A quote inside a word closes the quoting, adds an escaped quote and opens it again. The task
    // id and thread count stay in double quotes, so the shell fills them in when the task runs;
    // the count falls back to 4, from job.threads.
    EXPECT_NE(plain.find("\nexec '/opt/olgui/bin/olgui' sweep '/home/me/it'\\''s a sweep.txt' -o "
                         "'/scratch/out' --task \"$SLURM_ARRAY_TASK_ID\" --threads "
                         "\"${SLURM_CPUS_PER_TASK:-4}\" --iterations 20 --quiet\n"),
              std::string::npos)
        << plain;

    // The limit becomes %2 after the range, which lets Slurm run at most two tasks at once.
    job.limit = 2;
    job.force = true;
    const std::string limited = slurm_script(job);
    EXPECT_NE(limited.find("\n#SBATCH --array=1-6%2\n"), std::string::npos) << limited;
    EXPECT_NE(limited.find(" --quiet --force\n"), std::string::npos) << limited;

    // A tolerance goes to every task in place of the exact count.
    job.choice = {20, 1e-8, 50, "anderson"};
    const std::string solved = slurm_script(job);
    EXPECT_NE(
        solved.find("}\" --tol 1e-08 --max-iterations 50 --update anderson --quiet --force\n"),
        std::string::npos)
        << solved;
}

TEST(SweepSlurm, ProgramsAreFoundOnThePathAsTheShellFindsThem) {
    testing::ScratchDir dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b";
    fs::create_directories(a / "sbatch"); // a folder of that name is no program
    fs::create_directory(b);
    std::ofstream(b / "sbatch") << "#!/bin/sh\n";
    // Here b/sbatch exists but is not executable yet, so the search passes over it as well as over
    // the folder in a.
    EXPECT_EQ(find_on_path("sbatch", (a.string() + ":" + b.string()).c_str()), "");
    ::chmod((b / "sbatch").c_str(), 0755);
    EXPECT_EQ(find_on_path("sbatch", (a.string() + ":" + b.string()).c_str()),
              (b / "sbatch").string());
    EXPECT_EQ(find_on_path("sbatch", a.string().c_str()), "");
    EXPECT_EQ(find_on_path("sbatch", nullptr), "");
}

} // namespace
} // namespace olgui::sweep
