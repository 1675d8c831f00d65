#include "household/retirees.hpp"

#include "household/workers.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

using testing::small_model;
using testing::SmallModel;

// Every (il, ie) column of the retirement ages holds the column (1, 1).
void expect_columns_agree(const SmallModel& m) {
    for (int32_t it = nw + 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                    SCOPED_TRACE(::testing::Message()
                                 << "cell " << ia << "," << il << "," << ie << "," << it);
                    ASSERT_EQ(m.sol.v(ia, il, ie, it), m.sol.v(ia, 1, 1, it));
                    ASSERT_EQ(m.sol.copt(ia, il, ie, it), m.sol.copt(ia, 1, 1, it));
                    ASSERT_EQ(m.sol.kopt(ia, il, ie, it), m.sol.kopt(ia, 1, 1, it));
                }
}

class Retirees : public ::testing::TestWithParam<bool> {
  protected:
    SmallModel model(int32_t nk, int32_t nl) {
        SmallModel m = small_model(nk, nl);
        m.settings.retirees_once = GetParam();
        return m;
    }
};

TEST_P(Retirees, SolvedOnceOrPerColumnTheArraysAreTheSame) {
    SmallModel m = model(5, 3);
    m.solve_retirees();
    expect_columns_agree(m);

    SmallModel other = small_model(5, 3);
    other.settings.retirees_once = !GetParam();
    other.solve_retirees();
    for (int32_t it = nw + 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                    ASSERT_TRUE(
                        testing::same_bits(m.sol.v(ia, il, ie, it), other.sol.v(ia, il, ie, it)));
                    ASSERT_EQ(m.sol.copt(ia, il, ie, it), other.sol.copt(ia, il, ie, it));
                    ASSERT_EQ(m.sol.kopt(ia, il, ie, it), other.sol.kopt(ia, il, ie, it));
                }
    // Saving at the top of the grid, so the searches move beyond index 1.
    EXPECT_GT(m.sol.kopt(5, 1, 1, 45), 1);
}

// With r = 0, b = 1, s = 2, no leisure weight and pen + gtr = 1/2 on the
// grid 0, 1, 2, a retiree of age 59 with assets 1 values keeping 0 and
// keeping 1 alike: -1/(1/2) - 1/(3/2) either way.
TEST_P(Retirees, TieKeepsTheLowerIndexAndEndsTheSearch) {
    SmallModel m = model(3, 2);
    m.prices.r = 0;
    m.par.b = 1;
    m.par.s = 2;
    m.par.gam0 = 0;
    m.prices.pen = 0.5;
    m.prices.gtr = 0;
    m.solve_retirees();
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t il = 1; il <= m.grid.nl; ++il) {
            EXPECT_EQ(m.sol.kopt(2, il, ie, 59), 1);
            EXPECT_EQ(m.sol.copt(2, il, ie, 59), 1.5f);
            EXPECT_EQ(m.sol.v(2, il, ie, 59), -2.0 - 1 / 1.5);
            // One index up from assets 2 is strictly better.
            EXPECT_EQ(m.sol.kopt(3, il, ie, 59), 2);
        }
}

// Resources of exactly 1 on the grid 0, 1, 2 with a large discount factor
// and s < 1, where consuming nothing is finite: saving all of it is best
// if consumption 0 is admitted at all.
TEST_P(Retirees, ConsumptionZeroIsAdmittedForRetireesOnly) {
    SmallModel m = model(3, 2);
    m.prices.r = 0;
    m.par.b = 3;
    m.par.s = 0.5;
    m.par.gam0 = 0;
    m.prices.pen = 1;
    m.prices.gtr = 0;
    m.prices.wmin = 1;
    m.solve_retirees();
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t il = 1; il <= m.grid.nl; ++il) {
            EXPECT_EQ(m.sol.kopt(1, il, ie, 59), 2);
            EXPECT_EQ(m.sol.copt(1, il, ie, 59), 0.0f);
        }
    // An unemployed newborn-like worker of age 40 has the same resources;
    // saving 1 leaves consumption 0, which workers reject.
    m.solve_workers();
    EXPECT_EQ(m.sol.kopt(1, 1, 1, 40), 1);
    EXPECT_EQ(m.sol.copt(1, 1, 1, 40), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Solved, Retirees, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "once" : "per_column"; });

} // namespace
} // namespace olgui
