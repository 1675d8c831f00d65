#include "equilibrium/aggregation.hpp"

#include "equilibrium/distribution.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

using testing::small_model;

constexpr int32_t ne = ModelState::ne, nw = ModelState::nw;

// Sums of a distribution small enough to aggregate by hand. xgrid is
// 0, 0.5, 1; the unemployed hold 0.01 at age 5 (point 1) and 0.02 at age 7
// (point 2); state-1 retirees and the employed must not count as
// unemployed. With tau = theta = 0.5 and w = 2 a unit at point 2 is paid
// 0.25 besides wmin = 0.25.
ModelState hand_made() {
    ModelState m = small_model(3, 3);
    m.xgrid(1) = 0;
    m.xgrid(2) = 0.5f;
    m.xgrid(3) = 1;
    m.tau = 0.5;
    m.theta = 0.5;
    m.w = 2;
    m.wmin = 0.25;
    m.pen = 0.3;
    m.gtr = 0.01;
    m.dist.fill(0);
    m.dist(1, 1, 1, 5) = 0.01;
    m.dist(2, 2, 1, 7) = 0.02;
    m.dist(1, 1, 1, 50) = 0.04;
    m.dist(1, 2, 3, 5) = 0.5;
    m.uage(5) = 0.01;
    m.uage(7) = 0.02;
    m.gx(1) = 0.1;
    m.gx(2) = 0.2;
    m.gx(3) = 0.1;
    m.sdl = 0.004;
    m.lage(3) = 0.08;
    m.lage(5) = 0.04;
    m.lages(3, 2) = 0.06;
    m.mages(3, 2) = 0.2;
    m.mages(3, 1) = 0.05;
    m.gy(1) = 0.1;
    m.gy(2) = 0.3;
    m.gy(3) = 0.2;
    m.kage(10) = 0.5;
    m.kage(50) = 0.25;
    m.effage(2) = 0.125;
    m.effage(40) = 0.0625;
    m.cage(1) = 0.02;
    m.cage(60) = 0.03;
    return m;
}

TEST(Aggregation, HandMadeDistribution) {
    ModelState m = hand_made();
    aggregate(m);
    EXPECT_DOUBLE_EQ(m.urate, 0.045);
    EXPECT_DOUBLE_EQ(m.sdl, 0.1);
    EXPECT_DOUBLE_EQ(m.lnew, 0.3);
    EXPECT_DOUBLE_EQ(m.varcoefl, 0.1 / 0.3);
    EXPECT_DOUBLE_EQ(m.gx(1), 0.25);
    EXPECT_DOUBLE_EQ(m.gx(2), 0.5);
    EXPECT_DOUBLE_EQ(m.lage(3), 4.8);
    EXPECT_DOUBLE_EQ(m.lage(5), 2.4 / 0.99); // one minus the unemployed mass of the age
    EXPECT_DOUBLE_EQ(m.lages(3, 2), 0.3);
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t e = 1; e <= ne; ++e)
            if (t != 3 || e != 2) {
                EXPECT_EQ(m.lages(t, e), 0.0) << t << ", " << e;
            }
    EXPECT_DOUBLE_EQ(m.gy(2), 0.45);
    EXPECT_DOUBLE_EQ(m.knew, 0.75);
    EXPECT_DOUBLE_EQ(m.nnew, 0.1875);
    EXPECT_DOUBLE_EQ(m.cagg, 0.05);
    EXPECT_EQ(m.kq(1), m.knew);
    for (int32_t i = 2; i <= m.nq; ++i) EXPECT_EQ(m.kq(i), 0.0);
    // The guesses move halfway from the start values.
    EXPECT_DOUBLE_EQ(m.kbar, 1.625);
    EXPECT_DOUBLE_EQ(m.nbar, 0.19375);
    EXPECT_DOUBLE_EQ(m.lbar, 0.3);
    // Pensions for a third of the population, the insurance, transfers;
    // the tax balances them against w times the new nbar.
    EXPECT_DOUBLE_EQ(m.gexp, 0.1 + 0.0125 + 0.01);
    EXPECT_DOUBLE_EQ(m.taunew, 0.1225 / 0.3875);
    EXPECT_DOUBLE_EQ(m.tau, (0.5 + 0.1225 / 0.3875) / 2);
}

// Scenario 1 gives the flat benefit and finds the spending; the other
// scenarios give the spending and find the flat benefit. Either way round,
// wmin = 0.25 goes with gexpui = 0.25 * 0.03 + 0.25 * 0.02 = 0.0125.
TEST(Aggregation, InsuranceBudgetByScenario) {
    struct Case {
        int32_t scen;
        double gexpui, wmin; // before
    };
    for (const Case& c : {Case{1, 99.0, 0.25}, Case{2, 0.0125, 99.0}, Case{5, 0.0125, -1.0}}) {
        SCOPED_TRACE(::testing::Message() << "scenario " << c.scen);
        ModelState m = hand_made();
        m.scen = c.scen;
        m.gexpui = c.gexpui;
        m.wmin = c.wmin;
        aggregate(m);
        EXPECT_DOUBLE_EQ(m.gexpui, 0.0125);
        EXPECT_DOUBLE_EQ(m.wmin, 0.25);
        EXPECT_DOUBLE_EQ(m.gexp, 0.1225);
    }
}

// The gaps of the hand-made iteration against the guesses it used, kbar =
// 2.5, nbar = 0.2, lbar = 0.3, tau = 0.5, output 1: knew = 0.75, nnew =
// 0.1875, lnew = 0.3, taunew = 0.1225 / 0.3875, and in scenario 2 wmin
// goes from 99 to 0.25. Consumption 0.05 and depreciation 0.06 * 2.5
// leave 0.8 of output.
TEST(Aggregation, GapsOfTheIterationAgainstTheGuessesItUsed) {
    const struct {
        int32_t scen;
        double gexpui, wmin;
        double wmin_gap, gap;
        const char* largest;
    } cases[] = {
        {1, 99.0, 0.25, std::nan(""), 0.7, "knew/kbar - 1"},
        {2, 0.0125, 99.0, 0.25 - 99.0, 98.75, "the change of wmin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scen);
        ModelState m = hand_made();
        m.scen = c.scen;
        m.gexpui = c.gexpui;
        m.wmin = c.wmin;
        m.y = 1;
        const Guesses used = guesses_of(m);
        aggregate(m);
        const IterationGaps g = measure_gaps(used, m);
        EXPECT_DOUBLE_EQ(g.capital, -0.7);
        EXPECT_DOUBLE_EQ(g.labour, -0.0625);
        EXPECT_DOUBLE_EQ(g.hours, 0);
        EXPECT_DOUBLE_EQ(g.tau, 0.1225 / 0.3875 - 0.5);
        if (std::isnan(c.wmin_gap)) {
            EXPECT_TRUE(std::isnan(g.wmin));
        } else {
            EXPECT_DOUBLE_EQ(g.wmin, c.wmin_gap);
        }
        EXPECT_DOUBLE_EQ(g.goods_market, 0.8);
        EXPECT_DOUBLE_EQ(g.largest(), c.gap);
        EXPECT_STREQ(g.largest_name(), c.largest);
    }
}

// On the fixture's own distribution, from the start values of the run.
TEST(Aggregation, FirstIterationMovesTheGuessesHalfway) {
    ModelState m = small_model(4, 3);
    testing::fill_policies(m);
    Console quiet(nullptr);
    compute_distribution(m, quiet);
    aggregate(m);
    EXPECT_EQ(m.kbar, (2.5 + m.knew) / 2);
    EXPECT_EQ(m.nbar, (0.2 + m.nnew) / 2);
    EXPECT_EQ(m.lbar, (0.3 + m.lnew) / 2);
    EXPECT_EQ(m.tau, (double(0.2f) + m.taunew) / 2);
    EXPECT_EQ(m.taunew, m.gexp / (m.nbar * m.w));
    EXPECT_TRUE(std::isfinite(m.tau));
}

} // namespace
} // namespace olgui
