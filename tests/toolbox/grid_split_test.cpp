/*
 * Checks which grid points split_on_grid picks for a value under four sets of end rules, and with
 * what weight. A table of Rows pairs a value with the Place wanted under each set, and
 * expect_place compares the two. A place is a single point, or a split between points hi - 1 and
 * hi whose weight om may leave [0, 1] outside the grid. The table runs twice, with the points
 * counted from the spacing and by a scan, and both must give the same places.
 */
#include "toolbox/grid_split.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace olgui {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The end rules the model uses; inside the grid they all agree.
constexpr GridEnds on_points{true, EndRule::point, EndRule::point};
constexpr GridEnds points_at_bounds{true, EndRule::point, EndRule::split};
constexpr GridEnds split_at_bounds{true, EndRule::split, EndRule::split};
constexpr GridEnds no_bounds{false, EndRule::split, EndRule::split};

struct Place {
    int32_t hi;
    bool single;
    // The distance from point hi - 1 in units of the interval: 3.25 on the points 2 and 3 gives
    // (3.25 - 2) / 1 = 1.25.
    double om; // of a split
};

struct Row {
    std::string what;
    double x;
    Place on_points, points_at_bounds, split_at_bounds, no_bounds;
};

void expect_place(const GridSplit<double>& got, const Place& want, const char* rule) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(got.hi, want.hi);
    EXPECT_EQ(got.single, want.single);
    // A single point has no weight to compare, so the 0 in such table entries is a filler.
    if (want.single) return;
    // A NaN equals nothing, itself included, so EXPECT_EQ would fail on the right answer.
    if (std::isnan(want.om))
        EXPECT_TRUE(std::isnan(got.om)) << got.om;
    else
        EXPECT_EQ(got.om, want.om);
}

class GridSplitEnds : public ::testing::TestWithParam<bool> {};

// Points 0, 1, 2, 3 and a high bound of 3.5 above the last point, as a
// single-precision last point can lie below the bound it stands for.
TEST_P(GridSplitEnds, EachRuleAtEachEnd) {
    Array<float, 1> points({4});
    for (int32_t j = 1; j <= 4; ++j) points(j) = float(j - 1);
    const GridLine<float> g(points.view(), 0.0, 3.5, 1.0, GetParam());
    // On the inner point 2 three points are not above the value, so hi is 4 and the split starts
    // at that point with weight 0.
    const std::vector<Row> rows = {
        {"below the grid", -1.0, {1, true, 0}, {1, true, 0}, {2, false, -1.0}, {2, false, -1.0}},
        {"on the low bound", 0.0, {1, true, 0}, {1, true, 0}, {2, false, 0.0}, {2, false, 0.0}},
        {"inside", 0.25, {2, false, 0.25}, {2, false, 0.25}, {2, false, 0.25}, {2, false, 0.25}},
        {"on an inner point",
         2.0,
         {4, false, 0.0},
         {4, false, 0.0},
         {4, false, 0.0},
         {4, false, 0.0}},
        {"on the last point", 3.0, {4, true, 0}, {4, false, 1.0}, {4, false, 1.0}, {4, false, 1.0}},
        {"between the last point and the bound",
         3.25,
         {4, true, 0},
         {4, false, 1.25},
         {4, false, 1.25},
         {4, false, 1.25}},
        {"on the high bound", 3.5, {4, true, 0}, {4, true, 0}, {4, false, 1.5}, {4, false, 1.5}},
        {"above the grid", 5.0, {4, true, 0}, {4, true, 0}, {4, false, 3.0}, {4, false, 3.0}},
        {"undefined", nan, {1, true, 0}, {2, false, nan}, {2, false, nan}, {2, false, nan}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        expect_place(split_on_grid<on_points>(g, r.x), r.on_points, "on points");
        expect_place(split_on_grid<points_at_bounds>(g, r.x), r.points_at_bounds,
                     "points at bounds");
        expect_place(split_on_grid<split_at_bounds>(g, r.x), r.split_at_bounds, "split at bounds");
        expect_place(split_on_grid<no_bounds>(g, r.x), r.no_bounds, "no bounds");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, GridSplitEnds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("from_the_spacing")
                                               : std::string("by_scanning");
                         });

} // namespace
} // namespace olgui
