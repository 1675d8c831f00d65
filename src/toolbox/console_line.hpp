// The free-format console line of every progress message: one blank, the
// text with its trailing blanks, then the value. No newline is appended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olgui {

std::string console_line(std::string_view text);
// The integer right-aligned in 12 characters.
std::string console_line(std::string_view text, int32_t v);
// 15 significant digits in 24 characters: fixed point in the first 19 and
// 5 blanks when the rounded magnitude is in [0.1, 1e15), otherwise (0 too)
// d.dddddddddddddd with "E", sign and three exponent digits.
std::string console_line(std::string_view text, double v);
// The value written whole, trailing blanks included.
std::string console_line(std::string_view text, std::string_view v);

} // namespace olgui
