// The households' problem of one period as a function of its prices and
// the solutions of the periods after it, as a path of periods calls it:
// the solution solved into is not the one the periods ahead hold.
#include "household/households.hpp"

#include "household/foc.hpp"
#include "household/preferences.hpp"
#include "household/retirees.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace olgui {
namespace {

using testing::same_bits;
using testing::small_model;
using testing::SmallModel;

void expect_same(const HouseholdSolution& a, const HouseholdSolution& b) {
    for (std::ptrdiff_t c = 0; c < a.v.size(); ++c) {
        ASSERT_TRUE(same_bits(a.v.data()[c], b.v.data()[c])) << c;
        ASSERT_TRUE(same_bits(a.lopt.data()[c], b.lopt.data()[c])) << c;
        ASSERT_EQ(a.kopt.data()[c], b.kopt.data()[c]) << c;
        ASSERT_EQ(a.copt.data()[c], b.copt.data()[c]) << c;
    }
}

Later all_ahead(const HouseholdSolution& s) {
    Later::Periods p{};
    p.fill(&s);
    return Later(p);
}

// The steady state solves each age from the one above it in the same
// solution. Solved as a period whose periods ahead are that solution, from
// the same earlier solve, at the same prices, each age comes out the same,
// on any number of threads.
TEST(Households, APeriodBeforeTheSteadyStateAtItsPricesIsTheSteadyState) {
    SmallModel m = small_model(12, 3);
    m.solve();
    const HouseholdSolution earlier = m.sol;
    m.prices.r = 0.03; // and from there, a solve at other prices
    m.solve();
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        HouseholdSolution out = earlier;
        Settings settings = m.settings;
        settings.threads = threads;
        solve_households(m.par, m.grid, m.prices, all_ahead(m.sol), out, settings);
        expect_same(out, m.sol);
    }
}

// Next period's values are the continuation: a retiree of age 59 takes the
// best of b v(next, ja, age 60) + u(c) over the asset grid, and the last
// age, which has none, is as it is at these prices whatever comes next.
TEST(Households, EachAgeContinuesWithTheNextPeriodsValues) {
    SmallModel m = small_model(12, 3);
    m.solve();
    SmallModel later = small_model(12, 3);
    later.prices.r = 0.05;
    later.prices.pen = 0.6;
    later.solve();

    HouseholdSolution out = m.sol;
    solve_households(m.par, m.grid, m.prices, all_ahead(later.sol), out, m.settings);
    int32_t differ = 0;
    for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
        EXPECT_TRUE(same_bits(out.v(ia, 2, 3, nages), m.sol.v(ia, 2, 3, nages)));
        double best = neginf;
        for (int32_t ja = 1; ja <= m.grid.nk; ++ja) {
            const double c = retiree_consumption(m.prices, m.grid.kgrid(ia), 0, m.grid.kgrid(ja));
            if (c < 0) break;
            best = std::max(best, m.par.b * later.sol.v(ja, 1, 1, nages) + UTILITY(m.par, c, 0));
        }
        EXPECT_TRUE(same_bits(out.v(ia, 1, 1, 59), best)) << ia;
        differ += !same_bits(out.v(ia, 1, 1, 59), m.sol.v(ia, 1, 1, 59));
    }
    EXPECT_GT(differ, 0);
    // The workers see the difference too.
    int32_t workers_differ = 0;
    for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
        workers_differ += !same_bits(out.v(ia, 1, 3, 20), m.sol.v(ia, 1, 3, 20));
    EXPECT_GT(workers_differ, 0);
}

// The hours condition follows a spell of unemployment through the periods
// after this one: a worker of age 39 looks only at age 40 of the next
// period, one of age 38 also at age 40 two periods on.
TEST(Households, TheHoursConditionFollowsTheSpellThroughThePeriodsAhead) {
    SmallModel m = small_model(6, 3);
    testing::fill_policies(m);
    HouseholdSolution two_on = m.sol;
    for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
        for (int32_t il = 1; il <= m.grid.nl; ++il) {
            two_on.copt(ia, il, 1, 40) = 0.05f; // a poorer spell at 40, two periods on
            two_on.kopt(ia, il, 1, 39) = 1;
        }
    Later::Periods periods{};
    periods.fill(&two_on);
    periods[1] = &m.sol;
    const Later mixed(periods);
    const testing::StationaryProblem stationary(m);
    const PeriodProblem& same_throughout = stationary;
    const PeriodProblem along_the_path{m.par, m.grid, m.prices, m.settings, mixed, m.sol};
    int32_t moved = 0;
    for (const int32_t it : {38, 39})
        for (int32_t ie = 2; ie <= ne; ++ie) {
            const FocAgeTerms terms(along_the_path, it, ie);
            for (int32_t ja = 1; ja <= m.grid.nk; ++ja) {
                Cell cell;
                cell.ia = 3;
                cell.il = 1;
                cell.ie = ie;
                cell.it = it;
                cell.ja = ja;
                cell.k = m.grid.kgrid(3);
                cell.kn = m.grid.kgrid(ja);
                const HoursCondition f(along_the_path, terms, cell, true);
                for (const double l : {0.1, 0.3, 0.5}) {
                    const double path = FOC(along_the_path, cell, l);
                    ASSERT_TRUE(same_bits(f(l), path)) << it << " " << ie << " " << ja << " " << l;
                    const bool same = same_bits(path, FOC(same_throughout, cell, l));
                    if (it == 39) {
                        EXPECT_TRUE(same) << ie << " " << ja << " " << l;
                    }
                    moved += !same;
                }
            }
        }
    EXPECT_GT(moved, 0);
}

} // namespace
} // namespace olgui
