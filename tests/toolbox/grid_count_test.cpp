// Counting the points of a grid not above a value: from the spacing it is
// a guess corrected against the stored points, so it must always be the
// count of a full scan, on the points, between them and beyond the ends,
// and for a spacing that gives no guess.
#include "toolbox/grid_count.hpp"
#include "toolbox/utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace olgui {
namespace {

TEST(GridCount, FromTheSpacingIsAlwaysTheCountOfAScan) {
    Array<double, 1> grid({5});
    SEQAD(0.0, 0.25, 5, grid.view()); // 0, 0.25, 0.5, 0.75, 1
    const Vec<const double> g(grid.view());
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {-1.0, 0.0, 0.1, 0.25, 0.2500000001, 0.6, 0.75, 1.0, 1.5, inf, -inf}) {
        SCOPED_TRACE(x);
        const int32_t scan = count_not_above_scan(g, x);
        EXPECT_EQ(count_not_above(g, x, 0.0, 4.0), scan);
        // A spacing guessed wrong by a point either way is corrected.
        EXPECT_EQ(count_not_above(g, x, 0.25, 4.0), scan);
        EXPECT_EQ(count_not_above(g, x, -0.25, 4.0), scan);
        // A spacing that gives no guess scans.
        for (const double inv : {0.0, -4.0, inf, std::nan("")})
            EXPECT_EQ(count_not_above(g, x, 0.0, inv), scan) << inv;
        EXPECT_EQ(GridCounter<double>(g, 0.0, 0.25, true)(x), scan);
        EXPECT_EQ(GridCounter<double>(g, 0.0, 0.0, true)(x), scan); // a step of 0: no guess
        EXPECT_EQ(GridCounter<double>(g, 0.0, 0.25, false)(x), scan);
    }
    EXPECT_EQ(count_not_above(g, 0.6, 0.0, 4.0), 3);
}

} // namespace
} // namespace olgui
