/*
 * Checks period utility and its marginal utilities against values worked out by hand. A small
 * builder sets the three preference parameters, and the tests cover the power form, the
 * logarithmic form and the flat penalty outside the admissible range.
 */
#include "household/preferences.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace olgui {
namespace {

Parameters preferences(double s, double gam0, double gam1) {
    Parameters m;
    m.s = s;
    m.gam0 = gam0;
    m.gam1 = gam1;
    return m;
}

TEST(Preferences, UtilityAndMarginalUtilities) {
    // With s = gam1 = 2 both terms are negative reciprocals: -1/1 for consumption and -1/(1 - 0.5)
    // = -2 for leisure.
    const Parameters quad = preferences(2, 1, 2);
    EXPECT_EQ(UTILITY(quad, 1, 0.5), -3.0);
    EXPECT_EQ(UL(quad, 0.5), 4.0);
    EXPECT_EQ(UC(quad, 2), 0.25);

    const Parameters log = preferences(1, 1, 0.5);
    EXPECT_DOUBLE_EQ(UTILITY(log, 2, 0.5), std::log(2.0) + std::sqrt(2.0));
    // Any distance from 1 takes the power form, which is finite at c = 0.
    const Parameters near_log = preferences(1 - 1e-12, 1, 0.5);
    EXPECT_TRUE(std::isfinite(UTILITY(near_log, 0, 0.5)));
    EXPECT_EQ(UTILITY(log, 0, 0.5), -std::numeric_limits<double>::infinity());
}

TEST(Preferences, PenaltyOnlyOutsideTheAdmissibleRange) {
    // Both exponents lie below 1, so the terms stay finite at c = 0 and l = 1 and the admissible
    // edges give positive values.
    const Parameters m = preferences(0.5, 1, 0.5);
    struct Case {
        double c, l;
        bool penalised;
    };
    const std::vector<Case> cases = {
        {-1e-9, 0.3, true}, {1.0, -1e-6, true}, {1.0, 1 + 1e-6, true},
        {0.0, 0.3, false},  {1.0, 0.0, false},  {1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "c " << c.c << ", l " << c.l);
        const double u = UTILITY(m, c.c, c.l);
        if (c.penalised)
            EXPECT_EQ(u, -999999986991104.0);
        else
            EXPECT_GT(u, 0.0);
    }
}

} // namespace
} // namespace olgui
