// tools/olgui-plot on a results document that the program has just written.
#include "end_to_end.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace olgui {
namespace {

using namespace olgui::testing;
namespace fs = std::filesystem;

// The script's exit status; its output goes to `log`. Its gains come from
// the olgui under test.
int run_plot(const std::string& args, const fs::path& log) {
    // `args` goes to the shell as it stands, so callers quote paths themselves. 2>&1 comes after
    // the redirection, so standard error lands in `log` too. Each run overwrites that file, and
    // /dev/null keeps the script from waiting for input.
    const std::string command = "OLGUI='" OLGUI_EXE "' '" OLGUI_PLOT "' " + args + " > '" +
                                log.string() + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which matches no status the tests expect or
    // skip on.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Skips the test when the script cannot run here at all.
#define SKIP_WITHOUT_PYTHON(status, log)                                                           \
    do {                                                                                           \
        if ((status) == 3) GTEST_SKIP() << "matplotlib is absent: " << read_file(log);             \
        if ((status) == 127) GTEST_SKIP() << "no Python for olgui-plot: " << read_file(log);       \
    } while (false)

// Each figure as a PNG and a PDF that hold a picture.
void expect_figures(const fs::path& out, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string png = read_file(out / (name + ".png"));
        const std::string pdf = read_file(out / (name + ".pdf"));
        // substr gives what there is when the text is shorter than the signature, so an empty file
        // fails the comparison instead of throwing. The size check then rejects a file that holds
        // little more than its header.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_GT(png.size(), 1000u);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        EXPECT_GT(pdf.size(), 1000u);
    }
}

// Names without extension, since expect_figures appends .png and .pdf. A single run and a
// comparison must both yield this whole set.
const std::vector<std::string> document_figures = {"sheet",  "consumption",      "wealth",
                                                   "hours",  "effective_labour", "hours_by_state",
                                                   "lorenz", "assets",           "convergence"};

// A results document of the scen3 case after two iterations, with `line`
// replacing the parameter line of its key.
fs::path results_of(const fs::path& dir, const std::string& line = "") {
    fs::create_directories(dir);
    copy_case("scen3", dir);
    if (!line.empty()) {
        std::string text = read_file(dir / "Parameter.txt");
        // The key keeps its equals sign: "theta=0.7" gives "theta=", so a longer name that merely
        // begins with theta does not match.
        const std::string key = line.substr(0, line.find('=') + 1);
        // The leading newline ties the match to the start of a line, and + 1 steps past it. The
        // key must therefore be present, and below the first line.
        const std::size_t at = text.find("\n" + key) + 1;
        // Only the text up to the newline is replaced, so the line break stays.
        text.replace(at, text.find('\n', at) - at, line);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program reads it.
        std::ofstream(dir / "Parameter.txt") << text;
    }
    const RunResult r =
        run_olgui(dir, {"--quiet", "--iterations", "2", "--json", "r.json"}, {"OMP_NUM_THREADS=2"});
    // An ASSERT cannot be used in a function that returns a value, so the path is returned even
    // after a failed run.
    EXPECT_EQ(r.status, 0) << r.err;
    return dir / "r.json";
}

// Single quotes keep a path with blanks as one shell argument; the path itself must not contain a
// single quote.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(OlguiPlot, DrawsEveryFigureAsPngAndPdf) {
    ScratchDir dir;
    const fs::path results = results_of(dir.path());
    // The blank in the name checks that an output folder survives the shell and the script as one
    // path.
    const fs::path out = dir.path() / "my figures";
    const fs::path log = dir.path() / "plot.log";
    const int status = run_plot(quoted(results) + " -o " + quoted(out), log);
    // This has to precede the assertion on status 0, which would report a missing matplotlib or
    // Python as a failure. The skip returns from the test body.
    SKIP_WITHOUT_PYTHON(status, log);
    ASSERT_EQ(status, 0) << read_file(log);
    expect_figures(out, document_figures);
}

// Results that record the gap of each iteration and leave the iterations
// not run as null, as a run stopped at its tolerance does.
TEST(OlguiPlot, DrawsTheGapWhereTheResultsRecordIt) {
    ScratchDir dir;
    const fs::path results = results_of(dir.path());
    nlohmann::json doc = nlohmann::json::parse(read_file(results));
    doc["convergence"]["knew"] = {doc["convergence"]["knew"][0], nullptr, nullptr};
    doc["convergence"]["gap"] = {0.5, 0.0, nullptr};
    doc["convergence"]["tolerance"] = 1e-6;
    std::ofstream(results) << doc.dump();
    const fs::path log = dir.path() / "plot.log";
    const int status = run_plot(quoted(results), log);
    SKIP_WITHOUT_PYTHON(status, log);
    ASSERT_EQ(status, 0) << read_file(log);
    // With no -o given, the figures are expected in a folder beside the results document.
    expect_figures(dir.path() / "figures", {"sheet", "convergence"});
}

TEST(OlguiPlot, LaysRunsOverEachOther) {
    ScratchDir dir;
    const fs::path a = results_of(dir.path() / "a");
    // Each run needs its own folder because results_of always names its document r.json.
    const fs::path b = results_of(dir.path() / "b", "theta=0.7");
    const fs::path c = results_of(dir.path() / "c", "scen=4");
    const fs::path log = dir.path() / "plot.log";
    const int status = run_plot("--compare " + quoted(a) + " " + quoted(b) + " " + quoted(c), log);
    SKIP_WITHOUT_PYTHON(status, log);
    ASSERT_EQ(status, 0) << read_file(log);
    expect_figures(dir.path() / "a" / "comparison", document_figures);

    // A comparison needs at least two documents, and each must exist.
    EXPECT_EQ(run_plot("--compare " + quoted(a), log), 2);
    EXPECT_EQ(run_plot("--compare " + quoted(a) + " " + quoted(dir.path() / "none.json"), log), 2);
}

TEST(OlguiPlot, DrawsASweepFromItsSummary) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "base");
    copy_case("scen3", dir.path() / "base");
    std::ofstream(dir.path() / "sweep.txt")
        << "base = base\ntheta = 0.5, 0.6, 0.7\nvarb = 0.3, 0.4\n";
    const RunResult r = run_olgui(
        dir.path(), {"sweep", "sweep.txt", "-o", "out", "--iterations", "2", "-j", "2", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path log = dir.path() / "plot.log";
    const int status = run_plot("--sweep " + quoted(dir.path() / "out"), log);
    SKIP_WITHOUT_PYTHON(status, log);
    ASSERT_EQ(status, 0) << read_file(log);
    // k/y is not a column of the summary; it comes from each scenario's results.
    expect_figures(dir.path() / "out" / "figures",
                   {"sweep", "sweep_r", "sweep_ky", "sweep_welfare", "sweep_ginik", "sweep_gap"});

    // This folder holds a case but no output of a sweep.
    EXPECT_EQ(run_plot("--sweep " + quoted(dir.path() / "base"), log), 2);
    EXPECT_EQ(run_plot("--sweep " + quoted(dir.path() / "out") + " " + quoted(log), log), 2);
}

TEST(OlguiPlot, RefusesWhatIsNotAResultsDocument) {
    ScratchDir dir;
    std::ofstream(dir.path() / "other.json") << "{\"a\": 1}";
    std::ofstream(dir.path() / "broken.json") << "{\"format\": ";
    const fs::path log = dir.path() / "plot.log";
    for (const char* file : {"missing.json", "other.json", "broken.json"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(run_plot("'" + (dir.path() / file).string() + "'", log), 2);
        // rfind with position 0 matches only at the start, so nothing may be printed ahead of the
        // script's own message.
        EXPECT_EQ(read_file(log).rfind("olgui-plot: ", 0), 0u) << read_file(log);
    }
    EXPECT_EQ(run_plot("--no-such-option", log), 2);
    // Refused input must not leave even an empty output folder behind.
    EXPECT_FALSE(fs::exists(dir.path() / "figures"));
}

TEST(OlguiPlot, ManualPageListsEveryOptionOfTheHelp) {
    ScratchDir dir;
    const fs::path help = dir.path() / "help.txt";
    const fs::path page = dir.path() / "page.txt";
    const int help_status = run_plot("--help", help);
    // Status 3 is no reason to skip here: the help has to work without matplotlib.
    if (help_status == 127) GTEST_SKIP() << "no Python for olgui-plot: " << read_file(help);
    ASSERT_EQ(help_status, 0) << read_file(help);
    ASSERT_EQ(run_plot("--man", page), 0) << read_file(page);
    const std::string text = read_file(page);
    EXPECT_EQ(text.rfind(".TH OLGUI\\-PLOT 1 ", 0), 0u) << text.substr(0, 80);
    // The option lines of the help start with two blanks and a hyphen.
    std::istringstream lines(read_file(help));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        // Takes the first spelling only: in "  -o OUT" the blank is found at 4, so substr(2, 2)
        // gives "-o". If nothing follows the name, the count is huge and substr stops at the end
        // of the line.
        const std::string name = line.substr(2, line.find_first_of(" ,", 2) - 2);
        std::string escaped;
        // The page writes hyphens as \-, so "--sweep" is looked up as "\-\-sweep" between the bold
        // and roman font marks.
        for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.find("\\fB" + escaped + "\\fR"), std::string::npos) << name;
        ++options;
    }
    // Without this floor, a change in the help's layout could leave the loop matching no line and
    // the test passing unchecked.
    EXPECT_GE(options, 4);
    for (const char* part : {"\\fIRESULTS.json\\fR", "EXIT STATUS", "3 matplotlib is missing"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(read_file(help).find("--man"), std::string::npos) << "the page is hidden from help";
}

} // namespace
} // namespace olgui
