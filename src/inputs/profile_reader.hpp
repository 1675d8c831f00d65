// The raw age-efficiency profile: the first 40 numbers of a free-format
// file. Separators are blanks, tabs, carriage returns, commas and line
// ends, a run of them counting as one; each number is rounded straight to
// single precision. Anything after the 40th number is not looked at.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace olgui {

inline constexpr int profile_length = 40;

// Throws InputError naming `file` for a token that is not a number, a
// slash before the 40th number, or fewer than 40 numbers.
std::array<float, profile_length> parse_profile(std::string_view contents, const std::string& file);

// Throws InputError naming `file` and the first negative value: a negative
// efficiency gives an age negative earnings, and with a positive sum the
// run would go through to absurd results. Zero stays allowed.
void require_no_negative(const std::array<float, profile_length>& profile, const std::string& file);

// As parse_profile on `contents` without a byte-order mark at its start.
// When `warning` is given, it receives a warning for numbers that look
// written with decimal commas, or nothing.
std::array<float, profile_length> profile_from_text(std::string_view contents,
                                                    const std::string& file,
                                                    std::string* warning = nullptr);

// As parse_profile on the file's contents, without a byte-order mark at
// its start; a missing or unreadable file throws InputError too. When
// `warning` is given, it receives a warning for numbers that look written
// with decimal commas, or nothing.
// `bytes`, when given, receives the file's contents as read.
std::array<float, profile_length>
read_profile(const std::string& path, std::string* warning = nullptr, std::string* bytes = nullptr);

} // namespace olgui
