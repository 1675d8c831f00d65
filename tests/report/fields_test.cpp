#include "report/fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace olgui {
namespace {

TEST(ReportFields, Fixed) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        int w, d;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0.5, 8, 4, "  0.5000"},
        {-500.0, 10, 5, "-500.00000"},
        {-1000.0, 10, 5, "**********"},
        {99.99995, 8, 4, " 99.9999"},  // stored just below the half
        {999.99995, 8, 4, "********"}, // rounds up to nine characters
        {-0.00001, 8, 4, " -0.0000"},
        {0.125, 8, 2, "    0.12"}, // an exact tie goes to even
        {0.5, 5, 4, "*****"},      // the leading 0 is not dropped to fit
        {std::nan(""), 8, 4, "     NaN"},
        {-inf, 8, 4, "    -Inf"},
        {inf, 2, 0, "**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fixed(c.x, c.w, c.d), c.expected);
    }
    EXPECT_EQ(fixed(1.0, 70, 2), std::string(66, ' ') + "1.00");
}

TEST(ReportFields, IntegerAndText) {
    EXPECT_EQ(integer(7, 4), "   7");
    EXPECT_EQ(integer(-123, 4), "-123");
    EXPECT_EQ(integer(-1234, 4), "****");
    EXPECT_EQ(integer(12345, 4), "****");
    EXPECT_EQ(text("abc", 5), "abc  ");
    EXPECT_EQ(text("abcdef", 3), "abc");
}

} // namespace
} // namespace olgui
