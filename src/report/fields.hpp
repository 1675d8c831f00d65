// The fields of the report lines. A value too wide for its field fills it
// with asterisks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olgui {

// x rounded to d decimals, right-aligned in w characters, as printf("%w.df")
// rounds the binary value: a leading 0 below 1 and a minus sign kept on a
// negative value that rounds to zero ("-0.0000"). Non-finite values are
// "NaN", "Inf" and "-Inf", right-aligned.
std::string fixed(double x, int w, int d);

// i right-aligned in w characters.
std::string integer(int64_t i, int w);

// The first w characters of s, blank-padded to w.
std::string text(std::string_view s, int w);

} // namespace olgui
