// The manual page and the help come from one option table: every option
// the help of a command lists is on the page, escaped for roff.
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace olgui {
namespace {

// The option names of a help text: the words that start its option lines.
std::vector<std::string> option_names(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        std::string word = line.substr(2, line.find(' ', 2) - 2);
        std::size_t start = 0;
        while (start < word.size()) {
            std::size_t end = word.find(',', start);
            if (end == std::string::npos) end = word.size();
            names.push_back(word.substr(start, end - start));
            start = end + 1;
        }
    }
    return names;
}

std::string roff_name(const std::string& name) {
    std::string out;
    for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return "\\fB" + out + "\\fR";
}

// The part of the page under `heading`, up to the next heading: an option
// shared by several commands must be in the part of each.
std::string section(const std::string& page, const std::string& heading) {
    const std::size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

void expect_options_in_the_section(const std::string& page, const std::string& heading,
                                   const std::string& help) {
    const std::string part = section(page, heading);
    ASSERT_NE(part, "") << "no section " << heading;
    const std::vector<std::string> names = option_names(help);
    EXPECT_GT(names.size(), 2u) << help;
    for (const std::string& name : names)
        EXPECT_NE(part.find(roff_name(name)), std::string::npos) << name << " under " << heading;
    EXPECT_EQ(help.find("--man"), std::string::npos) << "the page is hidden from help";
}

// No line roff would take for a request of its own.
void expect_only_the_pages_requests(const std::string& page) {
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        EXPECT_TRUE(line.rfind(".TH ", 0) == 0 || line.rfind(".SH ", 0) == 0 || line == ".TP" ||
                    line == ".PP" || line == ".br")
            << line;
    }
}

TEST(ManPage, ListsEveryOptionOfEveryCommandsHelp) {
    const ParsedCommandLine man = parse_command_line({"--man"});
    ASSERT_EQ(man.exit_status, 0);
    const std::string& page = man.output;
    EXPECT_EQ(page.rfind(".TH OLGUI 1 ", 0), 0u) << page.substr(0, 80);
    const std::pair<std::vector<std::string>, const char*> helps[] = {
        {{"--help"}, ".SH OPTIONS"},
        {{"sweep", "--help"}, ".SH \"OLGUI SWEEP\""},
        {{"compare", "--help"}, ".SH \"OLGUI COMPARE\""},
        {{"transition", "--help"}, ".SH \"OLGUI TRANSITION\""},
        {{"calibrate", "--help"}, ".SH \"OLGUI CALIBRATE\""},
    };
    for (const auto& [help, heading] : helps) {
        SCOPED_TRACE(help.front());
        expect_options_in_the_section(page, heading, parse_command_line(help).output);
    }
    for (const char* section :
         {".SH \"OLGUI SWEEP\"", ".SH \"OLGUI COMPARE\"", "EXIT STATUS", "olgui\\-plot\\fR(1)"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    expect_only_the_pages_requests(page);
}

// What a user looks for beyond the options: the variables that change a
// run (the thread count and its cap), the files it reads and leaves, and
// command lines to start from, each command's among them.
TEST(ManPage, SaysWhatEnvironmentFilesAndExamplesARunHas) {
    const std::string page = parse_command_line({"--man"}).output;
    const struct {
        const char* heading;
        std::vector<std::string> terms;
    } sections[] = {
        {".SH ENVIRONMENT",
         {"\\fBOMP_NUM_THREADS\\fR", "\\fBOMP_THREAD_LIMIT\\fR", "16 for each core",
          "\\fBTMPDIR\\fR"}},
        {".SH FILES",
         {"\\fBParameter.txt\\fR", "\\fBgermanprod.txt\\fR", "\\fBfa1a.txt\\fR", "transition.json",
          "summary.csv", "calibration.json", "olgui\\-refine"}},
        {".SH EXAMPLES",
         {"\\fBolgui \\-\\-tol", "\\fBolgui compare ", "\\fBolgui transition ",
          "\\fBolgui calibrate ", "\\fBolgui sweep "}},
    };
    for (const auto& s : sections) {
        SCOPED_TRACE(s.heading);
        const std::string part = section(page, s.heading);
        ASSERT_NE(part, "");
        for (const std::string& term : s.terms)
            EXPECT_NE(part.find(term), std::string::npos) << term;
    }
    // In the order of man-pages(7), before the programs to see.
    const std::size_t exit = page.find(".SH \"EXIT STATUS\""), env = page.find(".SH ENVIRONMENT"),
                      files = page.find(".SH FILES"), examples = page.find(".SH EXAMPLES"),
                      see = page.find(".SH \"SEE ALSO\"");
    EXPECT_LT(exit, env);
    EXPECT_LT(env, files);
    EXPECT_LT(files, examples);
    EXPECT_LT(examples, see);
    const std::string mpi = mpi_sweep_man_page();
    for (const char* heading : {".SH ENVIRONMENT", ".SH FILES", ".SH EXAMPLES"})
        EXPECT_NE(section(mpi, heading), "") << heading;
}

TEST(ManPage, ListsEveryOptionOfTheMpiSweepsHelp) {
    const std::string page = mpi_sweep_man_page();
    EXPECT_EQ(page.rfind(".TH OLGUI\\-SWEEP\\-MPI 1 ", 0), 0u) << page.substr(0, 80);
    expect_options_in_the_section(page, ".SH OPTIONS",
                                  parse_mpi_sweep_command_line({"--help"}).output);
    for (const char* section : {"EXIT STATUS", "2 bad sweep file", "\\fBolgui\\fR(1)"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    expect_only_the_pages_requests(page);
}

} // namespace
} // namespace olgui
