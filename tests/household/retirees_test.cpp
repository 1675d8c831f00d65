#include "household/retirees.hpp"

#include "household/workers.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

using testing::small_model;

// Every (il, ie) column of the retirement ages holds the column (1, 1).
void expect_columns_agree(const ModelState& m) {
    for (int32_t it = ModelState::nw + 1; it <= ModelState::nages; ++it)
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia) {
                    SCOPED_TRACE(::testing::Message()
                                 << "cell " << ia << "," << il << "," << ie << "," << it);
                    ASSERT_EQ(m.v(ia, il, ie, it), m.v(ia, 1, 1, it));
                    ASSERT_EQ(m.copt(ia, il, ie, it), m.copt(ia, 1, 1, it));
                    ASSERT_EQ(m.kopt(ia, il, ie, it), m.kopt(ia, 1, 1, it));
                }
}

class Retirees : public ::testing::TestWithParam<bool> {
  protected:
    ModelState model(int32_t nk, int32_t nl) {
        ModelState m = small_model(nk, nl);
        m.settings.retirees_once = GetParam();
        return m;
    }
};

TEST_P(Retirees, SolvedOnceOrPerColumnTheArraysAreTheSame) {
    ModelState m = model(5, 3);
    Console quiet(nullptr);
    solve_retirees(m, quiet);
    expect_columns_agree(m);

    ModelState other = small_model(5, 3);
    other.settings.retirees_once = !GetParam();
    solve_retirees(other, quiet);
    for (int32_t it = ModelState::nw + 1; it <= ModelState::nages; ++it)
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia) {
                    ASSERT_TRUE(testing::same_bits(m.v(ia, il, ie, it), other.v(ia, il, ie, it)));
                    ASSERT_EQ(m.copt(ia, il, ie, it), other.copt(ia, il, ie, it));
                    ASSERT_EQ(m.kopt(ia, il, ie, it), other.kopt(ia, il, ie, it));
                }
    // Saving at the top of the grid, so the searches move beyond index 1.
    EXPECT_GT(m.kopt(5, 1, 1, 45), 1);
}

// With r = 0, b = 1, s = 2, no leisure weight and pen + gtr = 1/2 on the
// grid 0, 1, 2, a retiree of age 59 with assets 1 values keeping 0 and
// keeping 1 alike: -1/(1/2) - 1/(3/2) either way.
TEST_P(Retirees, TieKeepsTheLowerIndexAndEndsTheSearch) {
    ModelState m = model(3, 2);
    m.r = 0;
    m.b = 1;
    m.s = 2;
    m.gam0 = 0;
    m.pen = 0.5;
    m.gtr = 0;
    Console quiet(nullptr);
    solve_retirees(m, quiet);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        for (int32_t il = 1; il <= m.nl; ++il) {
            EXPECT_EQ(m.kopt(2, il, ie, 59), 1);
            EXPECT_EQ(m.copt(2, il, ie, 59), 1.5f);
            EXPECT_EQ(m.v(2, il, ie, 59), -2.0 - 1 / 1.5);
            // One index up from assets 2 is strictly better.
            EXPECT_EQ(m.kopt(3, il, ie, 59), 2);
        }
}

// Resources of exactly 1 on the grid 0, 1, 2 with a large discount factor
// and s < 1, where consuming nothing is finite: saving all of it is best
// if consumption 0 is admitted at all.
TEST_P(Retirees, ConsumptionZeroIsAdmittedForRetireesOnly) {
    ModelState m = model(3, 2);
    m.r = 0;
    m.b = 3;
    m.s = 0.5;
    m.gam0 = 0;
    m.pen = 1;
    m.gtr = 0;
    m.wmin = 1;
    Console quiet(nullptr);
    solve_retirees(m, quiet);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        for (int32_t il = 1; il <= m.nl; ++il) {
            EXPECT_EQ(m.kopt(1, il, ie, 59), 2);
            EXPECT_EQ(m.copt(1, il, ie, 59), 0.0f);
        }
    // An unemployed newborn-like worker of age 40 has the same resources;
    // saving 1 leaves consumption 0, which workers reject.
    solve_workers(m, quiet);
    EXPECT_EQ(m.kopt(1, 1, 1, 40), 1);
    EXPECT_EQ(m.copt(1, 1, 1, 40), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Solved, Retirees, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "once" : "per_column"; });

} // namespace
} // namespace olgui
