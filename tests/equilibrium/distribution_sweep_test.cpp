/*
 * Checks how the sweep carries households from age to age, and what statistics it gathers on the
 * way. The tests fill a small model's policies first, change transitions, hours or savings where a
 * case needs it, then run the sweep and read the mass and sums it leaves in the model. Where a
 * test adds up mass in its own order it allows a rounding tolerance; where two sweeps should do
 * the same arithmetic it compares bits. Grid points, states and ages are counted from 1, and state
 * 1 is unemployment.
 */
#include "equilibrium/distribution_sweep.hpp"

#include "model_fixture.hpp"
#include "solve/progress_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace olgui {
namespace {

using testing::fill_policies;
using testing::small_model;
using testing::SmallModel;

double mass_of_age(const SmallModel& m, int32_t it) {
    double sum = 0;
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t il = 1; il <= m.grid.nl; ++il)
            for (int32_t ia = 1; ia <= m.grid.nk; ++ia) sum += m.dist.mass(ia, il, ie, it);
    return sum;
}

// Sums over assets only, so a test can follow a state and labour point without regard to where
// savings put the households.
double mass_of(const SmallModel& m, int32_t il, int32_t ie, int32_t it) {
    double sum = 0;
    for (int32_t ia = 1; ia <= m.grid.nk; ++ia) sum += m.dist.mass(ia, il, ie, it);
    return sum;
}

void distribute(SmallModel& m) {
    m.distribution();
}

TEST(Distribution, EveryAgeKeepsItsMassWhenTheRowsSumToOne) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    // With the model's own rows the total drifts by more than 1e-9 by age nw, as the next test
    // requires, far beyond the 1e-15 allowed here.
    testing::set_exact_transitions(m.grid);
    distribute(m);
    for (int32_t it = 1; it <= nages; ++it)
        EXPECT_NEAR(mass_of_age(m, it), 1.0 / 60, 1e-15) << "age " << it;
    // Newborns start at the first asset and labour point. 240 is 60 times 4, so state 2 gets a
    // quarter of the employed newborns.
    EXPECT_DOUBLE_EQ(m.dist.mass(1, 1, 1, 1), m.par.ur / 60);
    EXPECT_DOUBLE_EQ(m.dist.mass(1, 1, 2, 1), (1 - m.par.ur) / 240);
}

// The model's own rows sum to a little more or less than 1; each working
// age passes the error on, and nothing rescales it.
TEST(Distribution, OwnTransitionsAreNotRenormalised) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    distribute(m);
    // One slot more than there are states, so that a state number indexes it directly; slot 0
    // stays unused.
    std::array<double, ne + 1> row{};
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t je = 1; je <= ne; ++je) row[ie] += double(m.grid.trans(ie, je));
    // Each age is predicted from the mass measured at the age before, not from 1/60, so errors
    // already passed on are included. Mass is weighted state by state because the rows miss 1 by
    // different amounts.
    for (int32_t it = 1; it < nw; ++it) {
        double expected = 0;
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                expected += mass_of(m, il, ie, it) * row[ie];
        EXPECT_NEAR(mass_of_age(m, it + 1), expected, 1e-15) << "age " << it + 1;
    }
    // The drift must be large enough to see, or a sweep that rescaled the mass would pass too.
    // After nw no transition row is applied, so the total stays put.
    EXPECT_GT(std::abs(mass_of_age(m, nw) - 1.0 / 60), 1e-9);
    for (int32_t it = nw + 1; it <= nages; ++it)
        EXPECT_NEAR(mass_of_age(m, it), mass_of_age(m, nw), 1e-17) << "age " << it;
}

// Newborns who work supply exactly xgrid(2) and then lose their job for
// good (half of them); later, the employed work no hours.
TEST(Distribution, UnemployedKeepTheirBenefitBaseThroughTheSpell) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    // State 1 is never left, and every employed state goes to state 1 or 2 with one half each.
    // These rows sum to exactly 1, so no mass is lost along the spell.
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t je = 1; je <= ne; ++je)
            m.grid.trans(ie, je) = ie == 1 ? (je == 1 ? 1.0f : 0.0f) : (je <= 2 ? 0.5f : 0.0f);
    // With no hours after the first age, anyone losing a job later enters unemployment at labour
    // point 1. Point 2 in state 1 can then hold only those who lost their job straight after age
    // 1.
    m.sol.lopt.fill(0);
    for (int32_t ie = 2; ie <= ne; ++ie) {
        m.sol.lopt(1, 1, ie, 1) = testing::hours_for_labour(m.grid, 1, ie, m.grid.xgrid(2));
        ASSERT_FALSE(std::isnan(m.sol.lopt(1, 1, ie, 1)));
    }
    distribute(m);
    // The employed newborns' mass times the one half that lose their job: if ur were 0.1, 0.9 / 60
    // * 0.5 = 0.0075.
    const double spell = (1 - m.par.ur) / 60 * 0.5;
    for (int32_t it = 2; it <= nw; ++it) {
        SCOPED_TRACE(::testing::Message() << "age " << it);
        EXPECT_NEAR(mass_of(m, 2, 1, it), spell, 1e-17);
        EXPECT_EQ(mass_of(m, 3, 1, it), 0.0);
        // At age 2 those who kept their job still stand at point 2, from their hours at age 1; the
        // check after the loop counts them. From age 3 their last hours were zero.
        if (it > 2) {
            for (int32_t ie = 2; ie <= ne; ++ie) EXPECT_EQ(mass_of(m, 2, ie, it), 0.0);
        }
    }
    EXPECT_NEAR(mass_of(m, 2, 2, 2), spell, 1e-17);
}

TEST(Distribution, RetireesKeepTheirStateAtTheFirstLabourPoint) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    distribute(m);
    std::array<double, ne + 1> at40{};
    double above_first = 0;
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t il = 1; il <= m.grid.nl; ++il) {
            at40[ie] += mass_of(m, il, ie, nw);
            if (il > 1) above_first += mass_of(m, il, ie, nw);
        }
    // Some workers must stand above the first labour point at nw, or the move of all retirees to
    // point 1 would not be tested.
    ASSERT_GT(above_first, 0.0);
    for (int32_t it = nw + 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie) {
            SCOPED_TRACE(::testing::Message() << "age " << it << ", state " << ie);
            EXPECT_NEAR(mass_of(m, 1, ie, it), at40[ie], 1e-17);
            for (int32_t il = 2; il <= m.grid.nl; ++il) EXPECT_EQ(mass_of(m, il, ie, it), 0.0);
        }
}

TEST(Distribution, StatisticsAddUpToTheDistribution) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    distribute(m);
    double all = 0, working = 0, employed = 0;
    for (int32_t it = 1; it <= nages; ++it) {
        all += mass_of_age(m, it);
        if (it > nw) continue;
        working += mass_of_age(m, it);
        double unemployed = 0;
        for (int32_t il = 1; il <= m.grid.nl; ++il) unemployed += mass_of(m, il, 1, it);
        EXPECT_NEAR(m.stats.uage(it), unemployed, 1e-17) << "age " << it;
        employed += mass_of_age(m, it) - unemployed;
    }
    auto total = [](const auto& a) {
        double s = 0;
        for (double x : a) s += x;
        return s;
    };
    // The totals cover different groups: gk all ages, mages and gy the working ages, gx only the
    // employed.
    EXPECT_NEAR(total(m.stats.gk), all, 1e-13);
    EXPECT_NEAR(total(m.stats.mages), working, 1e-13);
    EXPECT_NEAR(total(m.stats.gy), working, 1e-13);
    EXPECT_NEAR(total(m.stats.gx), employed, 1e-13);
    for (int32_t it = 1; it <= nw; ++it) EXPECT_EQ(m.stats.lages(it, 1), 0.0);
}

TEST(Distribution, OneProgressLinePerAge) {
    SmallModel m = small_model(3, 2);
    fill_policies(m);
    testing::CapturedConsole out;
    Console console(out.stream());
    std::string runtime;
    ProgressLines lines(console, m.par, 0, runtime);
    lines.begin({1, 1.1, 0.2, 0.2, m.prices.r, m.prices.gtr});
    m.distribution(&lines);
    std::string want;
    for (int32_t it = 1; it <= nages; ++it) {
        char line[64];
        // The number is right-aligned in 12 columns, so age 7 has eleven spaces of padding. The
        // whole captured text is compared, so output from begin would fail the test as well.
        std::snprintf(line, sizeof line, " distribution in period: %12d\n", it);
        want += line;
    }
    EXPECT_EQ(out.text(), want);
}

// Passing over cells without mass may change nothing, down to the bits of
// every sum; a cell without mass but with undefined hours still adds its
// undefined products, as it would if it were visited.
TEST(Distribution, EmptyCellsArePassedOverOnlyWhereTheyAddNothing) {
    SmallModel probe = small_model(6, 3);
    fill_policies(probe);
    distribute(probe);
    // An employed working-age cell that no household reaches.
    std::array<int32_t, 4> empty{};
    // Index 0 is no grid point, so a zero in empty[0] means nothing found yet and ends all three
    // loops once it is set.
    for (int32_t it = 2; it < nw && empty[0] == 0; ++it)
        for (int32_t ia = 1; ia <= probe.grid.nk && empty[0] == 0; ++ia)
            for (int32_t il = 1; il <= probe.grid.nl && empty[0] == 0; ++il)
                if (probe.dist.mass(ia, il, 3, it) == 0) empty = {ia, il, 3, it};
    ASSERT_NE(empty[0], 0);
    const auto [ia, il, ie, it] = empty;
    for (const bool undefined_hours : {false, true}) {
        SmallModel visited = small_model(6, 3);
        fill_policies(visited);
        // Zero mass times undefined hours is still NaN, so this cell may not be passed over
        // although it is empty.
        if (undefined_hours) visited.sol.lopt(ia, il, ie, it) = std::nan("");
        // Copied after the hours are changed, so the two models differ in nothing but the setting.
        SmallModel skipped = visited;
        visited.settings.skip_empty_cells = false;
        skipped.settings.skip_empty_cells = true;
        distribute(visited);
        distribute(skipped);
        ASSERT_EQ(visited.dist.mass(ia, il, ie, it), 0.0);
        for (std::ptrdiff_t i = 0; i < visited.dist.mass.size(); ++i)
            ASSERT_TRUE(
                testing::same_bits(visited.dist.mass.data()[i], skipped.dist.mass.data()[i]))
                << i;
        for (int32_t t = 1; t <= nages; ++t) {
            EXPECT_TRUE(testing::same_bits(visited.stats.cage(t), skipped.stats.cage(t)));
            EXPECT_TRUE(testing::same_bits(visited.stats.kage(t), skipped.stats.kage(t)));
        }
        for (int32_t i = 1; i <= visited.grid.nk; ++i)
            EXPECT_TRUE(testing::same_bits(visited.stats.gy(i), skipped.stats.gy(i)));
        for (int32_t j = 1; j <= visited.grid.nl; ++j)
            EXPECT_TRUE(testing::same_bits(visited.stats.gx(j), skipped.stats.gx(j)));
        EXPECT_TRUE(testing::same_bits(visited.stats.sdl, skipped.stats.sdl));
        // NaN must reach sdl in exactly the run with undefined hours; otherwise the bit
        // comparisons would not have tested that case.
        EXPECT_EQ(std::isnan(skipped.stats.sdl), undefined_hours);
    }
}

// A period's distribution carried one period on by the policies that keep
// it stationary is that distribution again, to the last bit, and the
// statistics gathered on the way are those of the stationary sweep.
TEST(Distribution, AStationaryDistributionAdvancedByItsPoliciesStaysWhereItIs) {
    SmallModel m = small_model(6, 3);
    fill_policies(m);
    distribute(m);
    // The sweep reads m.dist and writes elsewhere, so the period it starts from stays intact for
    // the comparisons and for the second advance below.
    Distribution next(m.grid.nk, m.grid.nl);
    Statistics stats(m.grid.nk, m.grid.nl);
    advance_distribution(m.policies(), m.dist, next, stats);
    for (std::ptrdiff_t i = 0; i < next.mass.size(); ++i)
        ASSERT_TRUE(testing::same_bits(next.mass.data()[i], m.dist.mass.data()[i])) << i;
    for (int32_t t = 1; t <= nages; ++t) {
        EXPECT_TRUE(testing::same_bits(stats.cage(t), m.stats.cage(t)));
        EXPECT_TRUE(testing::same_bits(stats.kage(t), m.stats.kage(t)));
    }
    for (int32_t i = 1; i <= m.grid.nk; ++i)
        EXPECT_TRUE(testing::same_bits(stats.gy(i), m.stats.gy(i)));
    EXPECT_TRUE(testing::same_bits(stats.sdl, m.stats.sdl));
    EXPECT_TRUE(testing::same_bits(stats.welfare, m.stats.welfare));

    // Other policies move it: with nobody saving, every age above the
    // newborns holds all its mass at the first asset point, and more there
    // than before.
    SmallModel other = m;
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia) other.sol.kopt(ia, il, ie, it) = 1;
    // next still holds the stationary distribution here, so the exact zeros below also need the
    // call to clear what it is given.
    advance_distribution(other.policies(), m.dist, next, stats);
    // Newborns enter the same way whatever the policies are, so age 1 must not move.
    EXPECT_TRUE(testing::same_bits(next.mass(1, 1, 2, 1), m.dist.mass(1, 1, 2, 1)));
    for (int32_t it = 2; it <= nages; ++it) {
        SCOPED_TRACE(::testing::Message() << "age " << it);
        double moved = 0, before = 0;
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il) {
                moved += next.mass(1, il, ie, it);
                before += m.dist.mass(1, il, ie, it);
                for (int32_t ia = 2; ia <= m.grid.nk; ++ia)
                    EXPECT_EQ(next.mass(ia, il, ie, it), 0.0) << ia << ", " << il << ", " << ie;
            }
        // Strictly more, which also requires that some households of every such age held assets
        // above the first point before.
        EXPECT_GT(moved, before);
    }
}

} // namespace
} // namespace olgui
