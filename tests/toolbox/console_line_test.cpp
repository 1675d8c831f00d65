/*
 * Pins down, character by character, the line console_line builds from a label and an optional
 * value: one blank, the label with its own trailing blanks, then the value. A double fills 24
 * columns, an integer is set to the right in 12, and text goes in as it is.
 */
#include "toolbox/console_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace olgui {
namespace {

TEST(ConsoleLine, DoubleField) {
    struct Case {
        double v;
        const char* field;
    };
    // Doubles show 15 significant digits. A magnitude that, once rounded to them, lies from 0.1 to
    // below 1e15 is in fixed point, with five blanks where the exponent would stand; other finite
    // values, zero included, take a three-digit exponent.
    const std::vector<Case> cases = {
        {0.0, "   0.00000000000000E+000"},
        {0.1, "  0.100000000000000     "},
        {0.0999999, "   9.99999000000000E-002"},
        {0.09999999999999999, "  0.100000000000000     "}, // rounds up into fixed point
        {1.1, "   1.10000000000000     "},
        {-2.5, "  -2.50000000000000     "},
        {123456.789, "   123456.789000000     "},
        {123456789012345.0, "   123456789012345.     "},
        {999999999999999.4, "   999999999999999.     "},
        {999999999999999.9, "   1.00000000000000E+015"}, // rounds up out of fixed point
        {1e15, "   1.00000000000000E+015"},
        {1.14957279592229e-2, "   1.14957279592229E-002"},
        {-1e-300, "  -1.00000000000000E-300"},
        {std::nan(""), "                     NaN"},
        {std::numeric_limits<double>::infinity(), "                Infinity"},
        {-std::numeric_limits<double>::infinity(), "               -Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(console_line("r:   ", c.v), std::string(" r:   ") + c.field);
    }
}

TEST(ConsoleLine, OtherValues) {
    EXPECT_EQ(console_line("Compute Value Function of Retired"),
              " Compute Value Function of Retired");
    EXPECT_EQ(console_line("Iteration q:  ", 7), " Iteration q:             7");
    EXPECT_EQ(console_line("scen: ", -42), " scen:          -42");
    // The smallest int32_t has 11 characters, which leaves one blank of the 12 columns.
    EXPECT_EQ(console_line("t: ", std::numeric_limits<int32_t>::min()), " t:  -2147483648");
    EXPECT_EQ(console_line("Runtime: ", std::string_view("  5.50 seconds  ")),
              " Runtime:   5.50 seconds  ");
}

} // namespace
} // namespace olgui
