/*
 * Builds the whole table as one string, with no state kept between calls. latex_tabular passes the
 * header through latex_text itself but copies body cells and comments as given, so callers prepare
 * cells with latex_text or latex_number first. Header and body rows both go through row, which
 * checks their width against the layout.
 */
#include "toolbox/latex_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace olgui {

// One pass over the input, so the backslashes and braces it inserts are not escaped again: a_b
// becomes a\_b.
std::string latex_text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            // The empty braces end the command name, so letters that follow do not join it.
            out += "\\textbackslash{}";
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '&':
        case '%':
        case '$':
        case '#':
        case '_':
        case '{':
        case '}':
            out += '\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string latex_number(const char* format, double value, const std::string& suffix) {
    // The suffix is dropped here too.
    if (!std::isfinite(value)) return "---";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    // 2.8e-17 as a paper writes it, 2.8 \times 10^{-17}.
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos) {
        // stoi takes the sign and drops a plus and leading zeros: e+05 gives 5, e-17 gives -17.
        const int exponent = std::stoi(text.substr(e + 1));
        text = text.substr(0, e) + " \\times 10^{" + std::to_string(exponent) + "}";
    }
    return "$" + text + "$" + suffix;
}

namespace {

// Separators are not counted: l|rr has 3 columns.
std::size_t column_count(const std::string& layout) {
    return std::size_t(std::count_if(layout.begin(), layout.end(),
                                     [](char c) { return c == 'l' || c == 'r' || c == 'c'; }));
}

std::string row(const std::vector<std::string>& cells, std::size_t columns) {
    if (cells.size() != columns)
        throw std::invalid_argument("latex_tabular: a row of " + std::to_string(cells.size()) +
                                    " cells in a table of " + std::to_string(columns) + " columns");
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : " & ") + cells[i];
    return out + " \\\\\n";
}

} // namespace

std::string latex_tabular(const LatexTable& t) {
    const std::size_t columns = column_count(t.columns);
    std::string out;
    for (const std::string& c : t.comments) out += "% " + c + "\n";
    out += "\\begin{tabular}{" + t.columns + "}\n\\toprule\n";
    std::vector<std::string> header;
    for (const std::string& h : t.header) header.push_back(latex_text(h));
    out += row(header, columns);
    for (const auto& group : t.groups) {
        // The first of these rules divides the header from the body.
        out += "\\midrule\n";
        for (const std::vector<std::string>& cells : group) out += row(cells, columns);
    }
    return out + "\\bottomrule\n\\end{tabular}\n";
}

} // namespace olgui
