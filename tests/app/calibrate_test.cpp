// olgui calibrate on the small case: what a calibrated folder must
// satisfy (a run there reproduces the targets, its Parameter.txt differs
// from the input in the free keys' lines alone, the input folder is left
// as it was), the ending of a target beyond its bracket, and the
// refusals made before anything is solved.
#include "end_to_end.hpp"
#include "toolbox/digest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace olgui {
namespace {

using namespace olgui::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// A loose tolerance: the small grid's noise floor is coarse.
const std::vector<std::string> loose = {"--target-tol", "1e-3", "--threads", "2"};

std::vector<std::string> calibrate(std::vector<std::string> args) {
    args.insert(args.begin(), "calibrate");
    args.insert(args.end(), loose.begin(), loose.end());
    return args;
}

std::vector<std::string> lines_of(const fs::path& file) {
    return split_lines(read_file(file));
}

// The folder's files and their bytes, OUT's aside.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = read_file(e.path());
    return out;
}

// Every file, folder and link under `dir`, with the digests of the files
// and the targets of the links.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto e = fs::recursive_directory_iterator(dir); e != fs::recursive_directory_iterator();
         ++e) {
        const std::string name = fs::relative(e->path(), dir).string();
        if (e->is_symlink())
            out[name] = "-> " + fs::read_symlink(e->path()).string();
        else if (e->is_directory())
            out[name] = "folder";
        else
            out[name] = digest_of(read_file(e->path()));
    }
    return out;
}

// What a converged calibration must hold, whatever the search did.
void expect_calibrated(const fs::path& input, const fs::path& out, const json& free_values,
                       const std::vector<std::pair<std::string, double>>& targets,
                       const std::string& assets = "grid") {
    const json doc = json::parse(read_file(out / "calibration.json"));
    EXPECT_TRUE(doc["converged"].get<bool>());
    EXPECT_EQ(doc["end"], "met");
    // Parameter.txt differs from the input only in the free keys' lines,
    // each holding the value found, to the bit.
    const std::vector<std::string> in = lines_of(input / "Parameter.txt");
    const std::vector<std::string> cal = lines_of(out / "Parameter.txt");
    ASSERT_EQ(in.size(), cal.size());
    int changed = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == cal[i]) continue;
        ++changed;
        const std::string key = cal[i].substr(0, cal[i].find('='));
        ASSERT_TRUE(free_values.contains(key)) << cal[i];
        EXPECT_EQ(std::stod(cal[i].substr(key.size() + 1)), free_values[key].get<double>());
    }
    EXPECT_EQ(changed, int(free_values.size()));
    EXPECT_EQ(read_file(out / "germanprod.txt"), read_file(input / "germanprod.txt"));
    // A run to the evaluations' tolerance in OUT reproduces the targets,
    // and the results the calibration left there to the bit.
    const std::vector<std::string> report = lines_of(out / "fa1a.txt");
    // The results document is that of a run that ended, and names its report.
    const json left = json::parse(read_file(out / "results.json"));
    EXPECT_TRUE(left["complete"].get<bool>());
    ASSERT_TRUE(left["report"].is_object()) << left["report"];
    EXPECT_EQ(left["report"]["file"], "fa1a.txt");
    EXPECT_EQ(left["report"]["digest"], digest_of(read_file(out / "fa1a.txt")));
    const double tol = doc["steady_state_tolerance"].get<double>();
    EXPECT_EQ(doc["assets"], assets);
    const RunResult r = run_olgui(out,
                                  {"--quiet", "--tol", json(tol).dump(), "--update", "anderson",
                                   "--json", "again.json", "--assets", assets},
                                  two_threads);
    ASSERT_EQ(r.status, 0) << r.err;
    const json again = json::parse(read_file(out / "again.json"));
    EXPECT_EQ(again["results"], left["results"]);
    EXPECT_EQ(again["fingerprint"], left["fingerprint"]);
    for (const auto& [name, wanted] : targets)
        EXPECT_LE(std::abs(again["results"][name].get<double>() / wanted - 1),
                  doc["target_tolerance"].get<double>())
            << name;
    // The report too, below its clock lines.
    const std::vector<std::string> rerun = lines_of(out / "fa1a.txt");
    ASSERT_EQ(rerun.size(), report.size());
    EXPECT_TRUE(std::equal(report.begin() + 2, report.end(), rerun.begin() + 2));
}

TEST(Calibrate, OneKeyMeetsItsTargetAndTheFolderReproducesIt) {
    ScratchDir dir;
    copy_case("small", dir.path());
    const auto before = contents(dir.path());
    const RunResult r =
        run_olgui(dir.path(), calibrate({"--free", "b=0.97:0.995", "--target", "ky=4.3"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(contents(dir.path()), before); // the input folder as it was
    const fs::path out = dir.path() / "calibrated";
    const json doc = json::parse(read_file(out / "calibration.json"));
    expect_calibrated(dir.path(), out, {{"b", doc["free"][0]["value"]}}, {{"ky", 4.3}});
    // The fit table on standard output.
    EXPECT_NE(r.out.find("ky         4.3"), std::string::npos) << r.out;
    // Every evaluation recorded, and the search stayed inside the bracket.
    EXPECT_EQ(doc["evaluations"].size(), doc["evaluations_run"].get<std::size_t>());
    for (const json& e : doc["evaluations"]) {
        EXPECT_GE(e["free"][0].get<double>(), 0.97);
        EXPECT_LE(e["free"][0].get<double>(), 0.995);
    }
}

// With the continuous saving choice k/y moves smoothly with b, and a
// tolerance far below the grid's noise floor is met in a few solves.
TEST(Calibrate, TheContinuousChoiceMeetsATightTargetInFewSolves) {
    ScratchDir dir;
    copy_case("small", dir.path());
    const RunResult r =
        run_olgui(dir.path(), {"calibrate", "--free", "b=0.97:0.995", "--target", "ky=4.3",
                               "--target-tol", "1e-8", "--assets", "continuous", "--threads", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path out = dir.path() / "calibrated";
    const json doc = json::parse(read_file(out / "calibration.json"));
    EXPECT_LE(doc["evaluations_run"].get<int>() + 1, 10); // the final run counted
    expect_calibrated(dir.path(), out, {{"b", doc["free"][0]["value"]}}, {{"ky", 4.3}},
                      "continuous");
}

TEST(Calibrate, TwoKeysMeetTwoTargets) {
    ScratchDir dir;
    copy_case("small", dir.path());
    const fs::path out = dir.path() / "two";
    const RunResult r = run_olgui(
        dir.path(), calibrate({"--free", "b=0.97:0.995", "--free", "gam0=0.05:0.3", "--target",
                               "ky=4.3", "--target", "lbar=0.37", "-o", "two"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(read_file(out / "calibration.json"));
    expect_calibrated(dir.path(), out,
                      {{"b", doc["free"][0]["value"]}, {"gam0", doc["free"][1]["value"]}},
                      {{"ky", 4.3}, {"lbar", 0.37}});
    EXPECT_EQ(doc["jacobian"]["values"].size(), 2u);
}

// k/y = 4.3 needs b near 0.982: the bracket below it cannot reach it, and
// the closest point, its upper end, is written all the same.
TEST(Calibrate, ATargetBeyondTheBracketNamesTheBoundThatBinds) {
    ScratchDir dir;
    copy_case("small", dir.path());
    const RunResult r =
        run_olgui(dir.path(), calibrate({"--free", "b=0.97:0.975", "--target", "ky=4.3"}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("the upper bound binds"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("b = 0.975"), std::string::npos) << r.err;
    const json doc = json::parse(read_file(dir.path() / "calibrated" / "calibration.json"));
    EXPECT_FALSE(doc["converged"].get<bool>());
    EXPECT_EQ(doc["end"], "bound");
    EXPECT_EQ(doc["free"][0]["value"], 0.975);
    EXPECT_EQ(doc["evaluations_run"], 2);
    EXPECT_TRUE(fs::exists(dir.path() / "calibrated" / "fa1a.txt"));
    // The message's figures are the fit table's: the final run's.
    const double error = doc["final_run"]["errors"][0].get<double>();
    char figures[96];
    std::snprintf(figures, sizeof figures, "distance %.1e (largest error %.1e)", std::abs(error),
                  std::abs(error));
    EXPECT_NE(r.err.find(figures), std::string::npos) << r.err;
    std::snprintf(figures, sizeof figures, "%+.2e\n", error);
    EXPECT_NE(r.out.find(figures), std::string::npos) << r.out;
}

// The weight and the curvature of leisure both move hours, and k/y and
// hours with them, in nearly the same direction: said on standard error,
// naming both, from the first Jacobian.
TEST(Calibrate, TwoKeysThatMoveTheTargetsAlikeAreNamed) {
    ScratchDir dir;
    const fs::path example = fs::path(OLGUI_TEST_DATA) / ".." / ".." / "examples" / "baseline";
    for (const char* file : {"Parameter.txt", "germanprod.txt"})
        fs::copy_file(example / file, dir.path() / file);
    const RunResult r =
        run_olgui(dir.path(), {"calibrate", "--free", "gam0=0.05:0.3", "--free", "gam1=5:15",
                               "--target", "ky=4.0", "--target", "lbar=0.36", "--max-evaluations",
                               "3", "--threads", "2", "--quiet"});
    EXPECT_EQ(r.status, 3) << r.err;
    const json doc = json::parse(read_file(dir.path() / "calibrated" / "calibration.json"));
    EXPECT_EQ(doc["end"], "evaluations");
    EXPECT_EQ(doc["jacobian"]["alike"], json({"gam0", "gam1"}));
    // About 45: one of the three steady states sits where the grid has no
    // fixed point, and its noise moves the digits.
    const double condition = doc["jacobian"]["condition_number"].get<double>();
    EXPECT_GT(condition, 40);
    EXPECT_LT(condition, 50);
    char said[200];
    std::snprintf(said, sizeof said,
                  "olgui calibrate: gam0 and gam1 move the targets in nearly the same "
                  "direction (condition number %.3g of",
                  condition);
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
}

TEST(Calibrate, BadKeysTargetsAndFoldersAreRefusedBeforeAnythingIsSolved) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"unknown target",
         {"--free", "b=0.97:0.995", "--target", "k/y=4.3"},
         "--target k/y: no key of the results (r, w, ky,"},
        {"unknown key", {"--free", "gamm0=0.05:0.3", "--target", "ky=4.3"}, "did you mean gam0?"},
        {"grid size", {"--free", "nk=20:40", "--target", "ky=4.3"}, "is a whole number"},
        {"not read in scenario 1",
         {"--free", "r0=0.01:0.05", "--target", "ky=4.3"},
         "scenario 1 does not read r0"},
        {"empty bracket", {"--free", "b=0.99:0.97", "--target", "ky=4.3"}, "LO below HI"},
        {"no bracket", {"--free", "b=0.99", "--target", "ky=4.3"}, "give KEY=LO:HI"},
        {"fewer targets",
         {"--free", "b=0.97:0.995", "--free", "gam0=0.05:0.3", "--target", "ky=4.3"},
         "2 free keys need as many targets, not 1"},
        {"key twice",
         {"--free", "b=0.97:0.99", "--free", "b=0.98:0.995", "--target", "ky=4.3", "--target",
          "r=0.04"},
         "--free b: given twice"},
        {"out is the input",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "."},
         "is the input folder"},
        {"out holds other files",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "other"},
         "holds notes.txt, which is no file of a calibration"},
        // A scenario's folder has the names of a calibration's files.
        {"out is a scenario's folder",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "scenario"},
         "scenario holds fa1a.txt but no calibration.json: no calibration wrote it"},
        {"a file of out is a folder",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "odd"},
         "odd/calibration.json is a directory, not a file the calibration may replace"},
        {"out is a link to nothing",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "gone/cal"},
         "-o gone/cal: gone is a symbolic link to nowhere, which does not exist"},
        {"out under a file",
         {"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", "Parameter.txt/cal"},
         "cannot make Parameter.txt/cal: Parameter.txt is not a folder"},
        {"bracket beyond a key's values",
         {"--free", "ur=0.05:1.5", "--target", "ky=4.3"},
         "--free ur=0.05:1.5: its upper end ur = 1.5 is outside [0, 1]"},
        {"bracket below a key's values",
         {"--free", "kmax=0:12", "--target", "ky=4.3"},
         "--free kmax=0:12: its lower end kmax = 0 must be above 0"},
        {"bracket across a value a run refuses",
         {"--free", "gam1=0.5:1.5", "--target", "ky=4.3"},
         "--free gam1=0.5:1.5: it holds gam1 = 1, which is not allowed"},
        {"no Parameter.txt",
         {"-C", "other", "--free", "b=0.97:0.995", "--target", "ky=4.3"},
         "other: run olgui in the scenario's folder, or name the folder with -C DIR"},
        {"grids beyond the memory",
         {"-C", "huge", "--free", "b=0.97:0.995", "--target", "ky=4.3"},
         "not enough memory for the steady states on these grids"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_case("small", dir.path());
        fs::create_directory(dir.path() / "other");
        std::ofstream(dir.path() / "other" / "notes.txt") << "mine\n";
        fs::create_directory(dir.path() / "scenario");
        for (const char* file : {"Parameter.txt", "germanprod.txt"})
            fs::copy_file(dir.path() / file, dir.path() / "scenario" / file);
        std::ofstream(dir.path() / "scenario" / "fa1a.txt") << "a report\n";
        std::ofstream(dir.path() / "scenario" / "results.json") << "{}\n";
        fs::create_directories(dir.path() / "odd" / "calibration.json");
        fs::create_directory(dir.path() / "huge");
        fs::copy_file(dir.path() / "germanprod.txt", dir.path() / "huge" / "germanprod.txt");
        std::string huge = read_file(dir.path() / "Parameter.txt");
        huge.replace(huge.find("nk=30"), 5, "nk=2000000000");
        std::ofstream(dir.path() / "huge" / "Parameter.txt") << huge;
        fs::create_directory_symlink("nowhere", dir.path() / "gone");
        const auto before = tree(dir.path());
        const RunResult r = run_olgui(dir.path(), calibrate(c.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err; // one line
        EXPECT_EQ(r.err.find("olgui calibrate: 1:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tree(dir.path()), before);
    }
}

// The folder is found unwritable before the search, not after it. Root
// writes anywhere, so as root the program runs as nobody, to whom the
// folders are another's.
TEST(Calibrate, AFolderThatCannotBeWrittenIsRefusedBeforeAnythingIsSolved) {
    std::vector<std::string> program = {OLGUI_EXE};
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
        program = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                   OLGUI_EXE};
    }
    const struct {
        const char* out;
        std::string says;
    } cases[] = {
        {"locked", "-o locked: cannot write into locked (Permission denied)"},
        {"locked/cal", "cannot make locked/cal: cannot write into locked (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        ScratchDir dir;
        copy_case("small", dir.path());
        fs::create_directory(dir.path() / "locked");
        const auto read_only = fs::perms::owner_read | fs::perms::owner_exec |
                               fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(dir.path(), read_only | fs::perms::owner_write);
        fs::permissions(dir.path() / "locked", read_only);
        std::vector<std::string> argv = program;
        for (const std::string& a :
             calibrate({"--free", "b=0.97:0.995", "--target", "ky=4.3", "-o", c.out}))
            argv.push_back(a);
        const RunResult r = run_program(dir.path(), argv);
        fs::permissions(dir.path() / "locked", fs::perms::owner_all);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("olgui calibrate: 1:"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
    }
}

} // namespace
} // namespace olgui
