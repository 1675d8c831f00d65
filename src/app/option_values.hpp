// The values of the command line's options that hold more than one item,
// read from the text given: --free KEY=LO:HI and --target NAME=VALUE of
// olgui calibrate. What the values mean is checked where they are used.
#pragma once

#include "solve/free_keys.hpp"

#include <string>

namespace olgui {

// Throws InputError naming the option for a text of another form, or a
// bound that is no finite number.
FreeKey parse_free_key(const std::string& text);

// Throws InputError naming the option for a text of another form, or a
// value that is no finite number.
Target parse_target(const std::string& text);

} // namespace olgui
