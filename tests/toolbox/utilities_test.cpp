/*
 * Pins down the results of the helpers for number sequences, elapsed-time text, clock arithmetic,
 * date stamps and the machine epsilon. Floating-point values are compared for exact equality, so a
 * change of precision or of the order of operations can fail a test. Functions that take the time
 * as arguments have fixed answers; SECNDS and MYDATE read the real clock, so they are checked for
 * range and layout alone.
 */
#include "toolbox/utilities.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace olgui {
namespace {

TEST(Seqad, AddsTheStepRepeatedly) {
    Array<double, 1> x({5});
    SEQAD(0.0, 0.25, 5, x.view());
    EXPECT_EQ(std::vector<double>(x.begin(), x.end()),
              (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));

    // Nine additions of 0.1 fall short of 9 * 0.1 = 0.9 by one unit.
    Array<double, 1> y({10});
    SEQAD(0.0, 0.1, 10, y.view());
    EXPECT_EQ(y(10), 0.8999999999999999);
}

TEST(ElapsedTime, Text) {
    struct Case {
        float t;
        std::string expected;
        float t_after;
    };
    const std::vector<Case> cases = {
        {5.5f, "  5.50 seconds", 5.5f},
        {3725.0f, " 1 hour 2 minutes  5.00 seconds", 3725.0f},
        {129600.0f, "1 Day12 hours  0.00 seconds", 129600.0f},
        {183600.0f, "2 Days 3 hours  0.00 seconds", 183600.0f},
        {864000.0f, "* Days  0.00 seconds", 864000.0f},
        {0.0f, "  1.00 seconds", 1.0f},
        {-3.0f, "  1.00 seconds", 1.0f},
        {60.0f, " 1 minute  0.00 seconds", 60.0f},
        {59.999f, " 60.00 seconds", 59.999f},
        // Single precision loses the 55th minute; double would not.
        {3300.0f, "54 minutes 60.00 seconds", 3300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        float t = c.t;
        std::string text = "old";
        ELAPSEDTIME(t, text);
        // The result is filled with blanks to 256 characters, and nothing of "old" may remain.
        EXPECT_EQ(text, c.expected + std::string(256 - c.expected.size(), ' '));
        EXPECT_EQ(t, c.t_after);
    }
}

TEST(Clock, SecondsSinceMidnight) {
    // Near the end of the day a float resolves only 1/128 s.
    EXPECT_EQ(seconds_of_day(23, 59, 59, 999), 86400.0f);
    EXPECT_EQ(seconds_of_day(1, 2, 3, 500), 3723.5f);
    EXPECT_EQ(seconds_since(100.0f, 10.0f), 90.0f);
    // 10 - 100 is -90; adding the 86400 seconds of a day gives 86310.
    EXPECT_EQ(seconds_since(10.0f, 100.0f), 86310.0f); // past midnight
    const float now = SECNDS(0.0f);
    EXPECT_GE(now, 0.0f);
    // The bound is inclusive because 23:59:59.999 rounds up to 86400 in a float.
    EXPECT_LE(now, 86400.0f);
}

TEST(Clock, DateStamp) {
    EXPECT_EQ(format_date(5, 3, 2026, 9, 7, 2),
              " 5. 3.2026   9 Uhr  7 Minuten und  2 Sekunden     ");
    EXPECT_EQ(format_date(31, 12, 1999, 23, 59, 58),
              "31.12.1999  23 Uhr 59 Minuten und 58 Sekunden     ");
    const std::string now = MYDATE();
    EXPECT_EQ(now.size(), 50u);
    EXPECT_EQ(now.substr(10, 2), "  ");
    EXPECT_EQ(now.substr(45), "     ");
}

TEST(MachineEpsilon, IsTheDoubleEpsilon) {
    EXPECT_EQ(DMACHEPS(), std::numeric_limits<double>::epsilon());
}

} // namespace
} // namespace olgui
