// Numbers of a comparison as text: every bit for files, a few digits for
// a reader, and the mark of a value that is not there.
#pragma once

#include "toolbox/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace olgui::compare {

inline constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// The shortest text that reads back to the same double; empty if undefined.
inline std::string exact(double x) {
    return std::isfinite(x) ? shortest_text(x) : "";
}

// For the table; "-" if undefined.
inline std::string shown(double x, const char* format = "%.6g") {
    if (!std::isfinite(x)) return "-";
    char buf[40];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}

} // namespace olgui::compare
