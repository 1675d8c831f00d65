// Help with Parameter.txt beyond its notices: the slips that the reader
// passes over in silence, values the model computes but that are likely
// mistakes, and the values for which the model is undefined. Each message
// is one line naming the file (and line) or the option.
#pragma once

#include "inputs/parameter_set.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace olgui {

// Lines that set no key although they look as if they should: an unknown
// key (with the key likely meant), a key the scenario does not read,
// blanks before the "=" or before the key, and a number cut short by a
// decimal comma; the same for the --set options.
std::vector<std::string> line_slips(std::string_view text, const ParameterSet& set);

// Values outside their economic range that the model can still compute,
// and a scenario number outside 1..5. Keys that got their default after a
// notice are left to the notice.
std::vector<std::string> value_warnings(const ParameterSet& set);

// The first value for which the model is undefined, as an error message;
// empty when there is none.
std::string value_error(const ParameterSet& set);

// Why a value from `lower` to `upper` of `key` may be one for which the
// model is undefined ("its upper end ur = 1.5 is outside [0, 1]: ..."),
// for a calibration's bracket; empty when every value is defined.
std::string interval_error(std::string_view key, double lower, double upper);

// The comma at `comma` likely stands for a decimal point: digits (with an
// optional sign) before it, a digit right after it ("0,5").
bool is_decimal_comma(std::string_view text, std::size_t comma);

// For a free-format list of numbers such as the profile file: a warning
// when a number looks written with a decimal comma, empty otherwise.
std::string decimal_comma_warning(std::string_view text, const std::string& file);

} // namespace olgui
