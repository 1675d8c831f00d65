// Conversion of one free-format number item, with the strict syntax of the
// input files: a real is an optional sign, digits with an optional point
// (5, 5., .5, 5.25) and an optional exponent of e, E, d or D, an optional
// sign and digits; an integer is an optional sign and digits. Anything
// else, glued text included ("0.99;"), is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace olgui {

bool is_real_literal(std::string_view s);
bool is_integer_literal(std::string_view s);

// Correctly rounded from the decimal text; empty on bad syntax or overflow.
std::optional<double> to_double(std::string_view s);
// Rounded straight to single precision, never through a double.
std::optional<float> to_float(std::string_view s);
// Empty on bad syntax or a value outside the 32-bit range.
std::optional<int32_t> to_int32(std::string_view s);

// The shortest decimal text that reads back to the same double ("0.1",
// "1e-08", "nan", "inf").
std::string shortest_text(double v);

} // namespace olgui
