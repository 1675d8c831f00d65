// A LaTeX table: text that LaTeX reads as commands is escaped, numbers are
// written as a paper writes them, and a row that does not fit is refused.
#include "toolbox/latex_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace olgui {
namespace {

TEST(LatexText, EscapesWhatLatexReadsAsCommands) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"k/y", "k/y"},
        {"50 % of gexp_ui", "50 \\% of gexp\\_ui"},
        {"R&D #1 costs $5", "R\\&D \\#1 costs \\$5"},
        {"{x}", "\\{x\\}"},
        {"a~b^c\\d", "a\\textasciitilde{}b\\textasciicircum{}c\\textbackslash{}d"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(latex_text(text), escaped) << text;
}

TEST(LatexNumber, WritesAMinusAndAPowerOfTenInMathMode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A finite value is printed with the format and set between dollars: 1.5e5 under %.3e prints
    // as 1.500e+05, whose exponent then loses its plus and leading zero. The suffix is LaTeX
    // already and follows the closing dollar unchanged; a value that is not finite drops it.
    const struct {
        const char* format;
        double value;
        std::string suffix, written;
    } cases[] = {
        {"%+.2f", -7.494, "\\,\\%", "$-7.49$\\,\\%"},
        {"%.4g", 2.776e-17, "", "$2.776 \\times 10^{-17}$"},
        {"%.3e", 1.5e5, "", "$1.500 \\times 10^{5}$"},
        {"%.4g", 0.02271, "", "$0.02271$"},
        {"%.2f", nan, "\\,\\%", "---"},
        {"%.2f", -inf, "", "---"},
    };
    for (const auto& c : cases) EXPECT_EQ(latex_number(c.format, c.value, c.suffix), c.written);
}

TEST(LatexTabular, RulesTheHeaderAndEveryGroupAndRefusesARowThatDoesNotFit) {
    LatexTable t;
    t.columns = "lr";
    // The header is plain text, so its % comes out escaped, while the cells below are LaTeX
    // already and keep their dollars.
    t.header = {"cohort", "gain (%)"};
    t.comments = {"two groups"};
    t.groups = {{{"a", "$1$"}, {"b", "$2$"}}, {{"c", "$3$"}}};
    EXPECT_EQ(latex_tabular(t), "% two groups\n"
                                "\\begin{tabular}{lr}\n"
                                "\\toprule\n"
                                "cohort & gain (\\%) \\\\\n"
                                "\\midrule\n"
                                "a & $1$ \\\\\n"
                                "b & $2$ \\\\\n"
                                "\\midrule\n"
                                "c & $3$ \\\\\n"
                                "\\bottomrule\n"
                                "\\end{tabular}\n");
    t.groups[1].push_back({"d", "$4$", "$5$"});
    EXPECT_THROW(latex_tabular(t), std::invalid_argument);
    // The wide row is taken out again, so that the short header is the only thing left to refuse.
    t.groups[1].pop_back();
    t.header = {"cohort"};
    EXPECT_THROW(latex_tabular(t), std::invalid_argument);
}

} // namespace
} // namespace olgui
