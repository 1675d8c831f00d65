/*
 * Checks how a value is placed between two points of a grid and how mass is then shared between
 * them. A share names the upper point and its weight, the point below getting the rest, or a
 * single point that takes everything. The fixture rebuilds the grids for each parameter, so both
 * settings of the point search meet the same tables of expected shares, with the last stored
 * labour point on either side of xmax.
 */
#include "equilibrium/placement.hpp"

#include "model/grids.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace olgui {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Expected {
    std::string what;
    double value;
    int32_t hi;
    bool single;
    double om; // checked for splits only
};

void expect_placement(const GridShare& g, const Expected& e) {
    EXPECT_EQ(g.hi, e.hi);
    EXPECT_EQ(g.single, e.single);
    if (!e.single) {
        // The tolerance leaves room for values right beside a grid point, such as the one just
        // below the top, whose weight is expected as 1.
        EXPECT_NEAR(g.om, e.om, 1e-6);
    }
}

struct GridCase {
    bool fast_counts;
    double lmax; // 0.75 stores the last point of xgrid below xmax, 0.7 above
};

class Placement : public ::testing::TestWithParam<GridCase> {
  protected:
    void SetUp() override {
        fast = GetParam().fast_counts;
        testing::SmallModel model = testing::small_model(4, 3);
        model.par.lmax = GetParam().lmax;
        // The grids depend on lmax, so they must be built again after it changes.
        build_grids(model.grid, model.par);
        m = model.grid;
    }
    bool fast = true;
    Grids m;
};

TEST_P(Placement, EffectiveLabourOnXgrid) {
    const double x2 = m.xgrid(2), x3 = m.xgrid(3);
    // Above xmin an interval holds its lower end but not its upper: x2 gives hi = 3 with weight 0,
    // not hi = 2 with weight 1. From the last stored point or xmax on, whichever comes first, the
    // last point takes everything.
    const std::vector<Expected> cases = {
        {"below the grid", -0.1, 1, true, 0},
        {"at xmin", 0.0, 1, true, 0},
        {"just above xmin", 1e-300, 2, false, 0},
        {"between 1 and 2", x2 / 2, 2, false, 0.5},
        {"on point 2", x2, 3, false, 0.0},
        {"between 2 and 3", (x2 + x3) / 2, 3, false, 0.5},
        {"on the last stored point", x3, 3, true, 0},
        {"between the last stored point and xmax", (x3 + m.xmax) / 2, 3, true, 0},
        {"just below xmax", std::nextafter(m.xmax, 0.0), 3, x3 < m.xmax, 1.0},
        {"at xmax", m.xmax, 3, true, 0},
        {"above xmax", 2 * m.xmax, 3, true, 0},
        {"infinite", inf, 3, true, 0},
        {"minus infinity", -inf, 1, true, 0},
        // Only a degenerate run has one; it must stay on the grid.
        {"undefined", nan, 1, true, 0},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.what);
        expect_placement(place_on_xgrid(m, fast, e.value), e);
    }
    // The table allows 1e-6. Here the weight must be exactly 0, or a trace of mass would land on
    // point 3.
    EXPECT_EQ(place_on_xgrid(m, fast, x2).om, 0.0);
}

TEST_P(Placement, IncomeOnYgrid) {
    // The first point is 0, so a quarter of y2 gets weight 0.25.
    const double y2 = m.ygrid(2), top = m.ygrid(m.nk);
    const std::vector<Expected> cases = {
        {"below the grid", -1.0, 1, true, 0},
        {"at the first point", 0.0, 1, true, 0},
        {"between 1 and 2", y2 / 4, 2, false, 0.25},
        {"on point 2", y2, 3, false, 0.0},
        {"just below the last point", std::nextafter(top, 0.0), m.nk, false, 1.0},
        {"on the last point", top, m.nk, true, 0},
        {"above the last point", top + 1, m.nk, true, 0},
        {"infinite", inf, m.nk, true, 0},
        {"minus infinity", -inf, 1, true, 0},
        {"undefined", nan, 1, true, 0},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.what);
        expect_placement(place_on_ygrid(m, fast, e.value), e);
    }
    EXPECT_EQ(place_on_ygrid(m, fast, y2).om, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Grids, Placement,
                         ::testing::Values(GridCase{true, 0.75}, GridCase{false, 0.75},
                                           GridCase{true, 0.7}, GridCase{false, 0.7}),
                         [](const auto& info) {
                             return std::string(info.param.fast_counts ? "fast" : "scanned") +
                                    (info.param.lmax == 0.75 ? "_top_below_xmax"
                                                             : "_top_above_xmax");
                         });

TEST(Spread, OnePointOrTwoUpperFirst) {
    std::vector<std::pair<int32_t, double>> adds;
    auto add = [&](int32_t i, double q) { adds.emplace_back(i, q); };
    spread(GridShare{4, 0.0, true}, 0.5, add);
    // The upper point comes first with 0.25 * 0.5 = 0.125, then the lower with 0.75 * 0.5 = 0.375.
    // These fractions are exact in binary, so the lists can be compared with ==.
    spread(GridShare{3, 0.25, false}, 0.5, add);
    const std::vector<std::pair<int32_t, double>> want = {{4, 0.5}, {3, 0.125}, {2, 0.375}};
    EXPECT_EQ(adds, want);
}

} // namespace
} // namespace olgui
