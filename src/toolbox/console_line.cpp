#include "toolbox/console_line.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace olgui {

namespace {

constexpr int double_width = 24;

// The field is the first 24 characters of out; the rest is slack for the
// compiler's worst case.
using FieldBuffer = char[64];

void double_field(double v, FieldBuffer& out) {
    if (!std::isfinite(v)) {
        const char* word = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
        std::snprintf(out, sizeof out, "%*s", double_width, word);
        return;
    }
    // printf rounds to 15 digits here; the exponent read back is that of
    // the rounded value, which decides the form.
    char sci[32];
    std::snprintf(sci, sizeof sci, "%.14E", v);
    char* mark = std::strchr(sci, 'E');
    const int e = std::atoi(mark + 1);
    char body[48];
    if (v != 0 && e >= -1 && e <= 14) {
        // The same rounding position as above; '#' keeps the point of
        // a number with no decimals.
        std::snprintf(body, sizeof body, "%#.*f", 14 - e, v);
        std::snprintf(out, sizeof out, "%19s     ", body);
    } else {
        *mark = '\0';
        std::snprintf(body, sizeof body, "%sE%c%03d", sci, e < 0 ? '-' : '+', std::abs(e));
        std::snprintf(out, sizeof out, "%*s", double_width, body);
    }
}

std::string join(std::string_view text, std::string_view value) {
    std::string line;
    line.reserve(1 + text.size() + value.size());
    line += ' ';
    line += text;
    line += value;
    return line;
}

} // namespace

std::string console_line(std::string_view text) {
    return join(text, {});
}

std::string console_line(std::string_view text, int32_t v) {
    char field[16];
    const int len = std::snprintf(field, sizeof field, "%12d", static_cast<int>(v));
    return join(text, std::string_view(field, static_cast<std::size_t>(len)));
}

std::string console_line(std::string_view text, double v) {
    FieldBuffer field;
    double_field(v, field);
    return join(text, std::string_view(field, double_width));
}

std::string console_line(std::string_view text, std::string_view v) {
    return join(text, v);
}

} // namespace olgui
