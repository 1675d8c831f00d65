/*
 * Turns numbers and strings into columns of exactly w characters: fixed and integer format with
 * snprintf and leave the padding to right_aligned, while text cuts what is too long.
 */
#include "report/fields.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace olgui {

namespace {

// w must not be negative here, since the cast to size_t would make it huge; fixed and integer
// raise it to 0 first.
std::string right_aligned(std::string_view s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    std::string out(static_cast<std::size_t>(w) - s.size(), ' ');
    out += s;
    return out;
}

} // namespace

std::string fixed(double x, int w, int d) {
    if (w < 0) w = 0;
    if (d < 0) d = 0;
    if (!std::isfinite(x))
        return right_aligned(std::isnan(x) ? "NaN" : (x > 0 ? "Inf" : "-Inf"), w);
    char buf[64];
    const int len = std::snprintf(buf, sizeof buf, "%.*f", d, x);
    // snprintf returns the full length even when it cuts, so this holds for any x: 12345.6789 with
    // w 8 and d 4 needs ten characters and gives eight asterisks.
    if (len > w) return std::string(static_cast<std::size_t>(w), '*');
    if (len < static_cast<int>(sizeof buf)) return right_aligned(std::string_view(buf, len), w);
    // A wide field: the text did not fit the buffer.
    std::string big(static_cast<std::size_t>(len) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*f", d, x);
    big.pop_back();
    return right_aligned(big, w);
}

std::string integer(int64_t i, int w) {
    if (w < 0) w = 0;
    char buf[32];
    const int len = std::snprintf(buf, sizeof buf, "%" PRId64, i);
    return right_aligned(std::string_view(buf, static_cast<std::size_t>(len)), w);
}

std::string text(std::string_view s, int w) {
    if (w < 0) w = 0;
    std::string out(s.substr(0, static_cast<std::size_t>(w)));
    out.resize(static_cast<std::size_t>(w), ' ');
    return out;
}

} // namespace olgui
