/*
 * Turns LaTeX table text back into cells and numbers: one function cuts the text into rows, the
 * other reads the number out of a single cell.
 */
#include "latex_rows.hpp"

#include <cmath>
#include <limits>
#include <sstream>

namespace olgui::testing {

std::map<std::string, std::vector<std::string>> latex_rows(const std::string& text) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(text);
    const std::string end = " \\\\";
    for (std::string line; std::getline(in, line);) {
        // The ending must be the line's last three characters, so a row followed by a blank or
        // \hline is skipped.
        if (line.size() < end.size() || line.compare(line.size() - end.size(), end.size(), end))
            continue;
        line.resize(line.size() - end.size());
        std::vector<std::string> cells;
        for (std::size_t from = 0;;) {
            const std::size_t at = line.find(" & ", from);
            cells.push_back(line.substr(from, at - from));
            if (at == std::string::npos) break;
            from = at + 3;
        }
        // A later row with the same first cell replaces the earlier one.
        rows[cells[0]] = cells;
    }
    return rows;
}

double latex_value(const std::string& cell) {
    const std::size_t open = cell.find('$'), close = cell.rfind('$');
    if (open == std::string::npos || close == open) return std::numeric_limits<double>::quiet_NaN();
    const std::string math = cell.substr(open + 1, close - open - 1);
    // stod stops after the leading number, 2.8 in "2.8 \times 10^{-17}", and throws if there is
    // none; the power is applied below.
    double value = std::stod(math);
    const std::size_t power = math.find("10^{");
    if (power != std::string::npos) value *= std::pow(10.0, std::stoi(math.substr(power + 4)));
    return value;
}

} // namespace olgui::testing
