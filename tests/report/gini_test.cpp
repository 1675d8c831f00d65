/*
 * Checks the Gini measure on masses and values small enough to work out by hand, then the three
 * measures taken from a model's statistics. The helper copies plain vectors into the 1-based
 * arrays that GINI takes.
 */
#include "report/gini.hpp"

#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace olgui {
namespace {

double gini(const std::vector<double>& f, const std::vector<double>& x) {
    const int32_t n = static_cast<int32_t>(f.size());
    Array<double, 1> fa({n}), xa({n});
    for (int32_t i = 1; i <= n; ++i) {
        fa(i) = f[i - 1];
        xa(i) = x[i - 1];
    }
    return GINI(n, std::as_const(fa).view(), std::as_const(xa).view());
}

TEST(Gini, HandComputedExamples) {
    struct Case {
        std::string what;
        std::vector<double> f, x;
        double g;
    };
    // The masses are not rescaled: 0.4 and 0.4 on equal values have cumulated value shares 0.5 and
    // 1, hence 1 - 0.4 * 0.5 - 0.4 * 1.5 = 0.2. A total value of 0 must give 0, not the NaN of 0 /
    // 0.
    const std::vector<Case> cases = {
        {"equal values", {0.2, 0.3, 0.5}, {2, 2, 2}, 0.0},
        {"halves on 0 and 1", {0.5, 0.5}, {0, 1}, 0.5},
        {"one of four holds everything", {0.25, 0.25, 0.25, 0.25}, {0, 0, 0, 1}, 0.75},
        {"all mass on one point", {0, 1, 0}, {1, 2, 3}, 0.0},
        {"total value 0", {0.5, 0.5}, {0, 0}, 0.0},
        {"masses summing to 0.8", {0.4, 0.4}, {3, 3}, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(gini(c.f, c.x), c.g, 1e-15);
    }
}

TEST(Gini, PointsWithoutMassChangeNothing) {
    const double base = gini({0.1, 0.2, 0.3, 0.4}, {1, 2, 4, 8});
    // Compared exactly: an empty point, even one above the highest value held, may not add so much
    // as a rounding error.
    EXPECT_EQ(gini({0, 0.1, 0.2, 0, 0.3, 0.4, 0}, {0, 1, 2, 3, 4, 8, 9}), base);
    EXPECT_GT(base, 0.0);
}

TEST(Gini, ThreeMeasuresOfTheModel) {
    testing::SmallModel m = testing::small_model(3, 3);
    Statistics& st = m.stats;
    st.gk(1) = 0.5;
    st.gk(2) = 0;
    st.gk(3) = 0.5;
    st.gx(1) = 0;
    st.gx(2) = 1;
    st.gx(3) = 0;
    st.gy(1) = 0.25;
    st.gy(2) = 0.25;
    st.gy(3) = 0.5;
    const Inequality q = inequality_measures(m.grid, st);
    EXPECT_DOUBLE_EQ(q.ginik, 0.5);
    EXPECT_DOUBLE_EQ(q.ginieff, 0.0);
    // Masses 0.25, 0.25, 0.5 on values in the ratio 0 : 1 : 2 have value shares 0, 0.2, 1, hence 1
    // - 0.25 * 0.2 - 0.5 * 1.2 = 0.35.
    EXPECT_DOUBLE_EQ(q.giniy, 0.35);
}

} // namespace
} // namespace olgui
