// A table as LaTeX prints it in a paper: booktabs rules, text escaped, one
// tabular environment a reader \input{}s into a table float of their own.
#pragma once

#include <string>
#include <vector>

namespace olgui {

struct LatexTable {
    std::string columns;             // the tabular's column letters, e.g. "lrr"
    std::vector<std::string> header; // escaped as text
    // Groups of rows, a \midrule between two groups; each cell is LaTeX as
    // given (latex_text escapes a text, latex_number writes a number).
    std::vector<std::vector<std::vector<std::string>>> groups;
    std::vector<std::string> comments; // "% " lines above the table
};

// `text` with the characters LaTeX gives a meaning escaped.
std::string latex_text(const std::string& text);

// A number in math mode, so that a minus is a minus: printf's `format`
// (one conversion of a double), an exponent as a power of ten, and
// `suffix` after it; "---" when it is not finite.
std::string latex_number(const char* format, double value, const std::string& suffix = "");

// Throws std::invalid_argument when a row (or the header) has another
// number of cells than `columns` has letters.
std::string latex_tabular(const LatexTable& t);

} // namespace olgui
