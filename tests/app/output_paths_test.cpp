// Where a run writes: a results path that would take the report, an input
// or a device with it is refused before any computation; what killed runs
// left is cleared; a closed pipe or a file size limit is a write error.
#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olgui {
namespace {

using namespace olgui::testing;
namespace fs = std::filesystem;

// One value of --json that must be refused. `make` prepares the scratch directory after the case's
// inputs are in it, and `says` is a fragment the single error line has to contain.
struct HostilePath {
    const char* name;
    std::string path;
    std::function<bool(const fs::path& dir)> make; // false: cannot be made here
    std::string says;
};

// The inputs are reached by their own name, through `..`, a symlink and a hard link, so a check
// that only compared path strings would miss some of them.
std::vector<HostilePath> hostile_paths() {
    auto nothing = [](const fs::path&) { return true; };
    return {
        {"the_report", "fa1a.txt", nothing, "is the run's fa1a.txt"},
        {"the_parameters", "Parameter.txt", nothing, "is the run's Parameter.txt"},
        {"the_profile_by_another_name", "./sub/../germanprod.txt",
         [](const fs::path& d) { return fs::create_directory(d / "sub"); },
         "is the run's germanprod.txt"},
        {"a_symlink_to_the_parameters", "r.json",
         [](const fs::path& d) {
             // The relative target is resolved from the link's own directory, so it names the
             // Parameter.txt of this scratch directory. A failure here throws, hence the plain
             // true.
             fs::create_symlink("Parameter.txt", d / "r.json");
             return true;
         },
         "is the run's Parameter.txt"},
        {"a_hard_link_to_the_profile", "r.json",
         [](const fs::path& d) {
             // A hard link has no target path to resolve: only the file's identity, its device and
             // inode, tells that both names are one file.
             fs::create_hard_link(d / "germanprod.txt", d / "r.json");
             return true;
         },
         "is the run's germanprod.txt"},
        {"the_null_device", "/dev/null", nothing, "is a character device"},
        {"a_device_node", "dev",
         [](const fs::path& d) {
             // Making a character device node normally needs privilege, so for an ordinary user
             // mknod fails and the case is skipped instead of failing.
             return ::mknod((d / "dev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         "is a character device"},
        {"a_fifo", "fifo",
         [](const fs::path& d) { return ::mkfifo((d / "fifo").c_str(), 0666) == 0; }, "is a FIFO"},
        {"a_directory", "sub", [](const fs::path& d) { return fs::create_directory(d / "sub"); },
         "is a directory"},
        {"empty", "", nothing, "an empty path names no file"},
    };
}

// A refusal is seen from outside the program: status 2, one line of error, nothing on standard
// output, no report, and both inputs byte for byte as they were.
TEST(OutputPaths, JsonPathsThatWouldReplaceSomethingElseAreRefused) {
    for (const HostilePath& c : hostile_paths()) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_case("scen3", dir.path());
        if (!c.make(dir.path())) {
            std::cerr << "  (" << c.name << " cannot be made here: skipped)\n";
            continue;
        }
        // Read after `make` and before the run, so that a write going through one of the links
        // shows up as a changed input.
        const std::string parameters = read_file(dir.path() / "Parameter.txt");
        const std::string profile = read_file(dir.path() / "germanprod.txt");
        // No --quiet here: progress lines go to standard output, so an empty output shows that no
        // iteration was reported.
        const RunResult r = run_olgui(dir.path(), {"--json", c.path}, two_threads);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "") << "computation started";
        ASSERT_EQ(split_lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "fa1a.txt"));
        EXPECT_EQ(read_file(dir.path() / "Parameter.txt"), parameters);
        EXPECT_EQ(read_file(dir.path() / "germanprod.txt"), profile);
    }
    // A run with enough privilege that renamed a finished file over the path would leave a regular
    // file in place of the device, for the whole machine.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// `--json -`: a whole document on standard output after every iteration.
TEST(OutputPaths, JsonDashWritesEachIterationsDocumentToStandardOutput) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const RunResult r =
        run_olgui(dir.path(), {"--quiet", "--iterations", "2", "--json", "-"}, two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> iterations;
    std::size_t at = 0;
    while (at < r.out.size()) {
        // The documents follow each other without a separator. Braces of nested objects are
        // indented, so a brace alone on its line ends a document. The text parsed runs up to and
        // including that brace, hence end + 2, and the next document starts after its newline, at
        // end + 3.
        const std::size_t end = r.out.find("\n}\n", at);
        ASSERT_NE(end, std::string::npos) << r.out.substr(at, 200);
        const auto doc = nlohmann::json::parse(r.out.substr(at, end + 2 - at));
        iterations.push_back(doc["iteration"]);
        at = end + 3;
    }
    EXPECT_EQ(iterations, (std::vector<int>{1, 2}));
    // The dash must mean standard output and not a file of that name.
    EXPECT_FALSE(fs::exists(dir.path() / "-"));
}

// A dead process's temporary files go; a living one's, and files of other
// names, stay.
TEST(OutputPaths, TemporaryFilesOfKilledRunsAreClearedAtStart) {
    ScratchDir dir;
    copy_case("scen3", dir.path());
    // The child ends at once, by _exit so that it does not run the exit handlers or flush the
    // buffers it inherited from the test. Until waitpid reaps it, its process id would still exist
    // and the files named after it would not count as left by a dead process.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    // The living process is the test itself, which outlasts the run it starts.
    const std::string gone = std::to_string(dead), alive = std::to_string(getpid());
    const std::vector<std::string> left = {".fa1a.txt." + gone + ".a1B2c3",
                                           ".r.json." + gone + ".a1B2c3"};
    // Each name breaks one condition for removal: its process lives, it carries no process id, or
    // it belongs to a file this run does not write.
    const std::vector<std::string> kept = {".fa1a.txt." + alive + ".a1B2c3", ".fa1a.txt.a1B2c3",
                                           ".other.txt." + gone + ".a1B2c3"};
    for (const auto& name : left) std::ofstream(dir.path() / name) << "half a report";
    for (const auto& name : kept) std::ofstream(dir.path() / name) << "not ours to remove";
    // The run writes both fa1a.txt and r.json, the two names whose leftovers have to go.
    const RunResult r =
        run_olgui(dir.path(), {"--quiet", "--iterations", "1", "--json", "r.json"}, two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& name : left) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

// Writes that fail by a signal's cause end with the one-line message and
// status 1, leaving no temporary file: a closed pipe, a file size limit.
TEST(OutputPaths, AClosedPipeOrASizeLimitIsAWriteError) {
    struct Case {
        const char* name;
        std::string script; // $0 is the program
        std::string says;
    };
    // The status is echoed to standard error inside the script, since a pipeline's own status
    // would be that of `true`. `true` exits without reading, so a later write meets a broken pipe;
    // `ulimit -f 1` allows files of one block, less than a report. Under their default action
    // SIGPIPE and SIGXFSZ would kill the program, and the shell would print a status above 128
    // with no message before it.
    const std::vector<Case> cases = {
        {"closed_pipe", "(\"$0\" --iterations 3; echo \"status $?\" >&2) | true",
         "cannot write the progress lines: Broken pipe"},
        {"file_size_limit", "ulimit -f 1; \"$0\" --quiet; echo \"status $?\" >&2",
         "cannot write fa1a.txt: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_case("scen3", dir.path());
        const RunResult r = run_program(dir.path(), {"sh", "-c", c.script, OLGUI_EXE}, two_threads);
        // The message and the status are searched as one text, so nothing may be written between
        // them.
        EXPECT_NE(r.err.find("olgui: " + c.says + "\nstatus 1\n"), std::string::npos) << r.err;
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind(".fa1a.txt.", 0), 0u) << e.path();
    }
}

// The record of the iterations is part of the memory a run needs.
TEST(OutputPaths, TheMemoryFigureCountsTheRecordOfTheIterations) {
#if defined(OLGUI_SANITIZE)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit";
#endif
    // The count is the largest signed 32-bit integer. At a single eight-byte number per iteration
    // the record would already take about 16 GiB, far over the limit given to the run.
    ScratchDir dir;
    copy_case("scen3", dir.path());
    // Under 1 GiB, so that a machine with the memory does not try.
    const RunResult r =
        run_olgui(dir.path(), {"--iterations", "2147483647"}, two_threads, std::uint64_t(1) << 30);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("of them the record of 2147483647 iterations"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "fa1a.txt"));
}

} // namespace
} // namespace olgui
