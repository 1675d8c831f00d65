/*
 * Checks the syntax of an item first and converts it only if it passes, so strtod and strtof never
 * see text such as "inf" or "0x10", which they would accept. The scanning helpers return the index
 * after what they skipped; the checks chain them and compare the last index with the length.
 */
#include "toolbox/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace olgui {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i])) ++i;
    return i;
}

std::size_t skip_sign(std::string_view s, std::size_t i) {
    return (i < s.size() && (s[i] == '+' || s[i] == '-')) ? i + 1 : i;
}

// strtod and strtof know no d exponent; the copy also gives the terminator.
std::string c_text(std::string_view s) {
    std::string t(s);
    // Once is_real_literal has passed, a d can only be the exponent letter: "1.5d-3" becomes
    // "1.5e-3".
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';
    return t;
}

} // namespace

bool is_real_literal(std::string_view s) {
    std::size_t i = skip_sign(s, 0);
    const std::size_t int_end = skip_digits(s, i);
    std::size_t digits = int_end - i;
    i = int_end;
    if (i < s.size() && s[i] == '.') {
        const std::size_t frac_end = skip_digits(s, i + 1);
        digits += frac_end - (i + 1);
        i = frac_end;
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "." and "+" stop here.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        const std::size_t exp_start = skip_sign(s, i + 1);
        i = skip_digits(s, exp_start);
        if (i == exp_start) return false;
    }
    return i == s.size();
}

bool is_integer_literal(std::string_view s) {
    const std::size_t start = skip_sign(s, 0);
    const std::size_t end = skip_digits(s, start);
    return end > start && end == s.size();
}

std::optional<double> to_double(std::string_view s) {
    if (!is_real_literal(s)) return std::nullopt;
    const std::string t = c_text(s);
    const double v = std::strtod(t.c_str(), nullptr);
    // The syntax check has turned away "inf", so an infinity can only come from overflow, as with
    // "1e999".
    if (std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<float> to_float(std::string_view s) {
    if (!is_real_literal(s)) return std::nullopt;
    const std::string t = c_text(s);
    const float v = std::strtof(t.c_str(), nullptr);
    if (std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<int32_t> to_int32(std::string_view s) {
    if (!is_integer_literal(s)) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1); // from_chars takes no plus sign
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string shortest_text(double v) {
    char buf[32];
    // The longest shortest form, such as "-2.2250738585072014e-308", has 24 characters, so the
    // buffer cannot run out.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

} // namespace olgui
