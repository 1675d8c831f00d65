#include "equilibrium/aggregation.hpp"

#include "model_fixture.hpp"
#include "solve/update.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

using testing::small_model;
using testing::SmallModel;

// Sums of a distribution small enough to aggregate by hand. xgrid is
// 0, 0.5, 1; the unemployed hold 0.01 at age 5 (point 1) and 0.02 at age 7
// (point 2); state-1 retirees and the employed must not count as
// unemployed. With tau = theta = 0.5 and w = 2 a unit at point 2 is paid
// 0.25 besides wmin = 0.25.
SmallModel hand_made() {
    SmallModel m = small_model(3, 3);
    m.grid.xgrid(1) = 0;
    m.grid.xgrid(2) = 0.5f;
    m.grid.xgrid(3) = 1;
    m.guesses.tau = m.prices.tau = 0.5;
    m.par.theta = 0.5;
    m.prices.w = 2;
    m.guesses.wmin = m.prices.wmin = 0.25;
    m.prices.pen = 0.3;
    m.prices.gtr = 0.01;
    Distribution& d = m.dist;
    d.mass.fill(0);
    d.mass(1, 1, 1, 5) = 0.01;
    d.mass(2, 2, 1, 7) = 0.02;
    d.mass(1, 1, 1, 50) = 0.04;
    d.mass(1, 2, 3, 5) = 0.5;
    Statistics& st = m.stats;
    st.uage(5) = 0.01;
    st.uage(7) = 0.02;
    st.gx(1) = 0.1;
    st.gx(2) = 0.2;
    st.gx(3) = 0.1;
    st.sdl = 0.004;
    st.lage(3) = 0.08;
    st.lage(5) = 0.04;
    st.lages(3, 2) = 0.06;
    st.mages(3, 2) = 0.2;
    st.mages(3, 1) = 0.05;
    st.gy(1) = 0.1;
    st.gy(2) = 0.3;
    st.gy(3) = 0.2;
    st.kage(10) = 0.5;
    st.kage(50) = 0.25;
    st.effage(2) = 0.125;
    st.effage(40) = 0.0625;
    st.cage(1) = 0.02;
    st.cage(60) = 0.03;
    return m;
}

TEST(Aggregation, HandMadeDistribution) {
    SmallModel m = hand_made();
    const Aggregates a = m.aggregate();
    const Statistics& st = m.stats;
    EXPECT_DOUBLE_EQ(a.urate, 0.045);
    EXPECT_DOUBLE_EQ(st.sdl, 0.1);
    EXPECT_DOUBLE_EQ(a.lnew, 0.3);
    EXPECT_DOUBLE_EQ(a.varcoefl, 0.1 / 0.3);
    EXPECT_DOUBLE_EQ(st.gx(1), 0.25);
    EXPECT_DOUBLE_EQ(st.gx(2), 0.5);
    EXPECT_DOUBLE_EQ(st.lage(3), 4.8);
    EXPECT_DOUBLE_EQ(st.lage(5), 2.4 / 0.99); // one minus the unemployed mass of the age
    EXPECT_DOUBLE_EQ(st.lages(3, 2), 0.3);
    for (int32_t t = 1; t <= nw; ++t)
        for (int32_t e = 1; e <= ne; ++e)
            if (t != 3 || e != 2) {
                EXPECT_EQ(st.lages(t, e), 0.0) << t << ", " << e;
            }
    EXPECT_DOUBLE_EQ(st.gy(2), 0.45);
    EXPECT_DOUBLE_EQ(a.knew, 0.75);
    EXPECT_DOUBLE_EQ(a.nnew, 0.1875);
    EXPECT_DOUBLE_EQ(a.cagg, 0.05);
    // Pensions for a third of the population, the insurance, transfers;
    // the tax balances them against w times the labour the guess moves to,
    // halfway from 0.2 to nnew.
    EXPECT_DOUBLE_EQ(a.gexp, 0.1 + 0.0125 + 0.01);
    EXPECT_DOUBLE_EQ(a.taunew, 0.1225 / 0.3875);
    // The damped guesses move halfway from the start values.
    const Guesses next = damped_guesses(m.guesses, a);
    EXPECT_DOUBLE_EQ(next.kbar, 1.625);
    EXPECT_DOUBLE_EQ(next.nbar, 0.19375);
    EXPECT_DOUBLE_EQ(next.lbar, 0.3);
    EXPECT_DOUBLE_EQ(next.tau, (0.5 + 0.1225 / 0.3875) / 2);
    EXPECT_EQ(next.wmin, a.wmin);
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
        SmallModel m = hand_made();
        m.par.scen = c.scen;
        m.par.gexpui = c.gexpui;
        m.guesses.wmin = m.prices.wmin = c.wmin;
        const Aggregates a = m.aggregate();
        EXPECT_DOUBLE_EQ(a.gexpui, 0.0125);
        EXPECT_DOUBLE_EQ(a.wmin, 0.25);
        EXPECT_DOUBLE_EQ(a.gexp, 0.1225);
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
        SmallModel m = hand_made();
        m.par.scen = c.scen;
        m.par.gexpui = c.gexpui;
        m.guesses.wmin = m.prices.wmin = c.wmin;
        m.prices.y = 1;
        const Aggregates a = m.aggregate();
        const IterationGaps g = measure_gaps(m.guesses, m.prices, a, m.par);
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
    SmallModel m = small_model(4, 3);
    testing::fill_policies(m);
    m.distribution();
    const Aggregates a = m.aggregate();
    const Guesses next = damped_guesses(m.guesses, a);
    EXPECT_EQ(next.kbar, (2.5 + a.knew) / 2);
    EXPECT_EQ(next.nbar, (0.2 + a.nnew) / 2);
    EXPECT_EQ(next.lbar, (0.3 + a.lnew) / 2);
    EXPECT_EQ(next.tau, (double(0.2f) + a.taunew) / 2);
    EXPECT_EQ(a.taunew, a.gexp / (next.nbar * m.prices.w));
    EXPECT_TRUE(std::isfinite(next.tau));
}

} // namespace
} // namespace olgui
