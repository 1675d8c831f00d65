// The manual page and the help come from one option table: every option
// the help of a command lists is on the page, escaped for roff.
#include "app/cli.hpp"

#include <gtest/gtest.h>

#include <sstream>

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

TEST(ManPage, ListsEveryOptionOfEveryCommandsHelp) {
    const ParsedCommandLine man = parse_command_line({"--man"});
    ASSERT_EQ(man.exit_status, 0);
    const std::string& page = man.output;
    EXPECT_EQ(page.rfind(".TH OLGUI 1 ", 0), 0u) << page.substr(0, 80);
    for (const auto& help :
         {std::vector<std::string>{"--help"}, {"sweep", "--help"}, {"compare", "--help"}}) {
        SCOPED_TRACE(help.front());
        const ParsedCommandLine p = parse_command_line(help);
        const std::vector<std::string> names = option_names(p.output);
        EXPECT_GT(names.size(), 2u) << p.output;
        for (const std::string& name : names)
            EXPECT_NE(page.find(roff_name(name)), std::string::npos) << name;
        EXPECT_EQ(p.output.find("--man"), std::string::npos) << "the page is hidden from help";
    }
    for (const char* section : {".SH \"OLGUI SWEEP\"", ".SH \"OLGUI COMPARE\"", "EXIT STATUS"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    // No line roff would take for a request of its own.
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        EXPECT_TRUE(line.rfind(".TH ", 0) == 0 || line.rfind(".SH ", 0) == 0 || line == ".TP" ||
                    line == ".PP" || line == ".br")
            << line;
    }
}

} // namespace
} // namespace olgui
