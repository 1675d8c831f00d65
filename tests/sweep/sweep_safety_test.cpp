// A sweep that cannot report wrong numbers: one sweep a folder, no run that
// outlives a stopped sweep, a resume that runs what changed, and no writing
// into folders the sweep did not make.
#include "sweep/sweep_case.hpp"

#include <chrono>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace olgui::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The processes whose command line names `out`: the runs of a sweep into it.
std::vector<pid_t> processes_naming(const fs::path& out) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ends while its command line is read fails the
        // read (ESRCH): it names nothing any more.
        std::string cmdline;
        try {
            std::ifstream in(e.path() / "cmdline", std::ios::binary);
            cmdline.assign(std::istreambuf_iterator<char>(in), {});
        } catch (const std::exception&) {
            continue;
        }
        if (contains(cmdline, out.string() + "/0")) found.push_back(std::stoi(name));
    }
    return found;
}

class SweepSafety : public SweepCase {
  protected:
    // Long enough runs to be caught while they go on.
    void SetUp() override {
        SweepCase::SetUp();
        iterations = "600";
        file = write("sweep.txt",
                     std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.4\n");
        out = root.path() / "out";
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // olgui sweep in the background, its messages into a file.
    void start(const std::vector<std::string>& more) {
        std::vector<std::string> args = {OLGUI_EXE,    "sweep",   file.string(),  "-o",
                                         out.string(), "--quiet", "--iterations", iterations,
                                         "--threads",  "1"};
        args.insert(args.end(), more.begin(), more.end());
        const std::string errors = (root.path() / "first.err").string();
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int null = open("/dev/null", O_RDWR);
            if (err < 0 || null < 0 || chdir(root.path().c_str()) != 0) _exit(127);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            execv(OLGUI_EXE, argv.data());
            _exit(127);
        }
    }

    // Sends `sig` and waits; true when the sweep ended by it.
    bool stop(int sig) {
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == sig;
    }

    bool scenario_status(const char* name, int exit_status) {
        std::ifstream in(out / name / "status.json");
        const json j = json::parse(in, nullptr, false);
        return j.is_object() && j.value("exit_status", -2) == exit_status;
    }

    fs::path file, out;
    pid_t pid = -1;
};

TEST_F(SweepSafety, ASecondSweepIntoTheSameFolderIsRefused) {
    start({"-j", "2"});
    ASSERT_TRUE(wait_for([&] { return !processes_naming(out).empty(); }));
    // The first sweep's summary of its start, which the second leaves alone.
    const std::string summary = read_file(out / "summary.csv");
    const RunResult second = sweep(file, out, {"-j", "2"});
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(
        contains(second.err, "in use by another sweep (process " + std::to_string(pid) + ")"))
        << second.err;
    EXPECT_EQ(read_file(out / "summary.csv"), summary);
    EXPECT_TRUE(stop(SIGTERM));
}

// Two Slurm tasks of one scenario (a job submitted twice) would write the
// same files at once: the second refuses and leaves the first's run alone.
TEST_F(SweepSafety, ASecondTaskOfTheSameScenarioIsRefused) {
    start({"--task", "1"});
    ASSERT_TRUE(wait_for([&] { return scenario_status("0001", -1); }));
    const RunResult second = sweep(file, out, {"--task", "1"});
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(contains(second.err, (out / "0001").string() +
                                         " is in use by another task of the same scenario"))
        << second.err;
    EXPECT_TRUE(scenario_status("0001", -1));
    // Another scenario's task is free to run beside it.
    iterations = "3";
    const RunResult other = sweep(file, out, {"--task", "2"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(stop(SIGTERM));
}

// Stopped by SIGTERM, the sweep stops its runs and waits for them; none
// goes on writing and none leaves a temporary file. The resume, with a
// value changed in between, runs what is not finished for the new values.
TEST_F(SweepSafety, AStoppedSweepLeavesNoRunAndResumesWithTheNewValues) {
    start({"-j", "2"});
    ASSERT_TRUE(wait_for([&] { return scenario_status("0001", 0); }));
    ASSERT_TRUE(wait_for([&] { return scenario_status("0003", -1); }));
    EXPECT_TRUE(stop(SIGTERM));
    EXPECT_EQ(processes_naming(out), std::vector<pid_t>{});
    for (const char* name : {"0001", "0002", "0003", "0004"})
        for (const auto& e : fs::directory_iterator(out / name)) {
            const std::string f = e.path().filename().string();
            EXPECT_FALSE(f.rfind(".fa1a.txt.", 0) == 0 || f.rfind(".results.json.", 0) == 0)
                << name << "/" << f;
        }
    EXPECT_TRUE(contains(read_file(root.path() / "first.err"), "stopping")) << "no notice";

    write("sweep.txt",
          std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.45\n");
    const RunResult r = sweep(file, out, {"-j", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "3 of 4 scenarios to run")) << r.err;
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const json doc = stable_results(out / ("000" + std::to_string(i)) / "results.json");
        EXPECT_EQ(rows[i][3], "0");
        EXPECT_EQ(doc["iteration"], 600);
        EXPECT_EQ(doc["parameters"]["theta"].get<double>(), std::stod(rows[i][1]));
        EXPECT_EQ(doc["parameters"]["varb"].get<double>(), std::stod(rows[i][2]));
    }
    EXPECT_EQ(rows[4][2], "0.45");
}

// The summary is rewritten before any run: a sweep killed outright leaves
// no rows of the values before it, or of results it was about to replace.
TEST_F(SweepSafety, ASweepKilledOutrightLeavesNoSummaryOfTheValuesBefore) {
    iterations = "3";
    ASSERT_EQ(sweep(file, out).status, 0);
    write("sweep.txt",
          std::string("base = ") + base_name + "\ntheta = 0.5, 0.6\nvarb = 0.3, 0.45\n");
    iterations = "600";
    start({"-j", "2"});
    ASSERT_TRUE(wait_for([&] { return scenario_status("0001", -1); }));
    EXPECT_TRUE(stop(SIGKILL));
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(rows, i, "status"), "");
        EXPECT_EQ(cell(rows, i, "welfare"), "");
        EXPECT_EQ(cell(rows, i, "message"), "pending");
    }
    EXPECT_EQ(cell(rows, 4, "varb"), "0.45");
    EXPECT_TRUE(wait_for([&] { return processes_naming(out).empty(); }));
}

// A sweep whose progress goes into a pipe that nobody reads any more
// (`olgui sweep ... 2>&1 | head -1`) runs to its end without it.
TEST_F(SweepSafety, AClosedProgressStreamDoesNotStopTheSweep) {
    iterations = "3";
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ::close(pipe_ends[0]); // every write to the pipe fails from the first
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::vector<std::string> args = {OLGUI_EXE, "sweep",        file.string(),
                                               "-o",      out.string(),   "--threads",
                                               "1",       "--iterations", iterations};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        dup2(pipe_ends[1], 2);
        execv(OLGUI_EXE, argv.data());
        _exit(127);
    }
    ::close(pipe_ends[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto rows = csv_cells(read_file(out / "summary.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(cell(rows, i, "status"), "0") << i;
        EXPECT_TRUE(scenario_status(("000" + std::to_string(i)).c_str(), 0)) << i;
    }
}

// Killed outright, the sweep cannot pass a signal on; its runs end all the
// same, and a resume finds the folder free.
TEST_F(SweepSafety, ASweepKilledOutrightTakesItsRunsWithIt) {
    start({"-j", "2"});
    ASSERT_TRUE(wait_for([&] { return processes_naming(out).size() == 2; }));
    EXPECT_TRUE(stop(SIGKILL));
    EXPECT_TRUE(wait_for([&] { return processes_naming(out).empty(); }));
    iterations = "3";
    // A run's command line is gone a little before the kernel has closed
    // its files, the folder's lock among them: the resume may find it held
    // for that moment, not longer.
    RunResult r;
    EXPECT_TRUE(wait_for([&] {
        r = sweep(file, out);
        return !(r.status == 2 && contains(r.err, "is in use by another sweep"));
    }));
    EXPECT_EQ(r.status, 0) << r.err;
}

struct HostileOut {
    const char* name;
    // Makes the hostile thing in the scratch root; false: not possible here.
    std::function<bool(const fs::path& root, const fs::path& out)> make;
    std::string says;
};

// The sweep refuses output and scenario folders it did not make, and
// writes nothing into them or through them.
TEST_F(SweepSafety, FoldersThatAreNotTheSweepsAreRefused) {
    iterations = "3";
    auto sweep_folder = [](const fs::path& out) {
        fs::create_directory(out);
        std::ofstream(out / ".olgui-sweep");
    };
    auto users_run = [](const fs::path& dir) {
        fs::create_directories(dir);
        copy_case("scen3", dir);
    };
    const std::vector<HostileOut> cases = {
        {"output_is_a_users_run_folder",
         [&](const fs::path&, const fs::path& o) {
             users_run(o);
             return true;
         },
         "is not the folder of a sweep"},
        {"output_is_a_fifo",
         [](const fs::path&, const fs::path& o) { return mkfifo(o.c_str(), 0666) == 0; },
         "cannot create"},
        {"output_is_a_device_node",
         [](const fs::path&, const fs::path& o) {
             return mknod(o.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         "cannot create"},
        {"scenario_is_a_symlink_to_another_folder",
         [&](const fs::path& r, const fs::path& o) {
             sweep_folder(o);
             users_run(r / "elsewhere");
             fs::create_directory_symlink(r / "elsewhere", o / "0001");
             return true;
         },
         "0001 is a symbolic link"},
        {"scenario_is_a_users_run_folder",
         [&](const fs::path&, const fs::path& o) {
             sweep_folder(o);
             users_run(o / "0002");
             return true;
         },
         "0002 is not a folder the sweep made"},
        {"scenario_is_a_file",
         [&](const fs::path&, const fs::path& o) {
             sweep_folder(o);
             std::ofstream(o / "0003") << "notes\n";
             return true;
         },
         "0003 is not a folder"},
    };
    for (const HostileOut& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const fs::path o = scratch.path() / "out";
        if (!c.make(scratch.path(), o)) continue;
        auto snapshot = [&] {
            std::map<fs::path, std::string> files;
            for (const auto& e : fs::recursive_directory_iterator(scratch.path()))
                if (e.is_regular_file() && !e.is_symlink()) files[e.path()] = read_file(e.path());
            return files;
        };
        const auto before = snapshot();
        const RunResult r = sweep(file, o);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        // Nothing that was there changes; what is new is the sweep's own:
        // its lock in its folder, and folders it made itself.
        for (const auto& [path, text] : snapshot()) {
            const auto old = before.find(path);
            if (old != before.end()) {
                EXPECT_EQ(text, old->second) << path;
                continue;
            }
            const fs::path parent = path.parent_path();
            const bool own = parent == o ? fs::exists(o / ".olgui-sweep")
                                         : parent.parent_path() == o && !fs::is_symlink(parent) &&
                                               fs::exists(parent / ".olgui-scenario");
            EXPECT_TRUE(own) << "written: " << path;
        }
    }
}

} // namespace
} // namespace olgui::testing
