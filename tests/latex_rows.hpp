// A LaTeX table the program writes, read back: its rows by their first
// cell, and the numbers of its cells.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace olgui::testing {

// Every line ending in \\ (the header too), split at " & ", by its first cell.
std::map<std::string, std::vector<std::string>> latex_rows(const std::string& text);

// The number a cell writes ("$-7.49$\,\%" is -7.49, "$2.8 \times 10^{-17}$"
// is 2.8e-17); NaN for a cell without one.
double latex_value(const std::string& cell);

} // namespace olgui::testing
