// The authority's transfers in the households' budgets, against what
// must hold of a lump sum: paid to everyone it is the transfer everyone
// receives raised by as much; it enters the value by the marginal utility
// of consumption; the walk along the policies scores it as the solve did;
// and a transfer to one cell changes no other cell of the period.
#include "household/households.hpp"

#include "household/policy_values.hpp"
#include "household/preferences.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace olgui {
namespace {

using testing::same_bits;
using testing::small_model;
using testing::SmallModel;

struct ModelCase {
    std::string name;
    AssetChoice assets;
    int32_t scen; // 3: hours given
};

class Transfers : public ::testing::TestWithParam<ModelCase> {};

// A small model solved the steady state's way, twice, so that a period
// solved against it is solved all ages at once from an earlier solve.
SmallModel solved_model(const ModelCase& c, int32_t nk = 10, int32_t nl = 3) {
    SmallModel m = small_model(nk, nl);
    m.par.assets = c.assets;
    m.par.scen = c.scen;
    if (c.scen == 3) m.par.labor0 = 0.35;
    m.sol = HouseholdSolution(nk, nl, c.assets);
    m.solve();
    m.solve();
    return m;
}

Later all_ahead(const HouseholdSolution& s) {
    Later::Periods p{};
    p.fill(&s);
    return Later(p);
}

// The period before the model's steady state, with these prices and
// transfers, solved at once from the steady state's own solution.
HouseholdSolution period_before(const SmallModel& m, const PeriodPrices& prices,
                                const PeriodTransfers* transfers,
                                const Settings* settings = nullptr) {
    HouseholdSolution out = m.sol;
    solve_households(m.par, m.grid, prices, all_ahead(m.sol), out,
                     settings ? *settings : m.settings, nullptr, nullptr, transfers);
    return out;
}

PeriodTransfers to_every_age(double x) {
    PeriodTransfers t;
    for (int32_t a = 1; a <= nages; ++a) t.by_age[std::size_t(a)] = x;
    return t;
}

// Paid to every household at every age, a transfer is the transfer
// everyone receives raised by as much; by age or by cell alike.
TEST_P(Transfers, PaidToEveryoneItIsMoreOfTheTransferEveryoneReceives) {
    const SmallModel m = solved_model(GetParam());
    const double x = 0.037;
    const PeriodTransfers by_age = to_every_age(x);
    Array<double, 4> each({m.grid.nk, m.grid.nl, ne, nages});
    for (std::ptrdiff_t c = 0; c < each.size(); ++c) each.data()[c] = x;
    PeriodTransfers by_cell;
    by_cell.by_cell = &each;
    PeriodPrices more = m.prices;
    more.gtr = m.prices.gtr + x;
    const HouseholdSolution a = period_before(m, m.prices, &by_age);
    const HouseholdSolution b = period_before(m, m.prices, &by_cell);
    const HouseholdSolution g = period_before(m, more, nullptr);
    int32_t moved = 0;
    for (std::ptrdiff_t c = 0; c < a.v.size(); ++c) {
        ASSERT_TRUE(same_bits(a.v.data()[c], b.v.data()[c])) << c;
        ASSERT_EQ(a.kopt.data()[c], g.kopt.data()[c]) << c;
        ASSERT_NEAR(a.v.data()[c], g.v.data()[c], 1e-9 * std::abs(g.v.data()[c])) << c;
        ASSERT_NEAR(a.copt.data()[c], g.copt.data()[c], 1e-5) << c;
        moved += a.v.data()[c] != m.sol.v.data()[c];
    }
    EXPECT_GT(moved, a.v.size() / 2);
}

// A small transfer to one cell raises its value by the marginal utility
// of its consumption times the transfer, to first order: what the
// compensation's Newton step on a cell divides by. Exactly so for the
// retirees and the unemployed; the employed's hours solve the program's
// condition, not the derivative of the interpolated value, and their
// slope is off by a few tenths of a percent.
TEST_P(Transfers, ASmallTransferRaisesAValueByTheMarginalUtilityOfConsumption) {
    const SmallModel m = solved_model(GetParam());
    const HouseholdSolution none = period_before(m, m.prices, nullptr);
    const double x = 1e-6;
    struct Case {
        int32_t ia, il, ie, it;
        double tolerance;
    };
    for (const Case& c : {Case{4, 1, 1, 55, 1e-5}, Case{6, 2, 1, 20, 1e-5}, Case{3, 1, 3, 12, 5e-3},
                          Case{1, 1, 2, 1, 5e-3}}) {
        SCOPED_TRACE(::testing::Message() << c.ia << "," << c.il << "," << c.ie << "," << c.it);
        Array<double, 4> one({m.grid.nk, m.grid.nl, ne, nages});
        one(c.ia, c.il, c.ie, c.it) = x;
        PeriodTransfers t;
        t.by_cell = &one;
        Settings every_column = m.settings;
        every_column.retirees_once = false;
        every_column.workers_once = false;
        const HouseholdSolution paid = period_before(m, m.prices, &t, &every_column);
        const double slope = (paid.v(c.ia, c.il, c.ie, c.it) - none.v(c.ia, c.il, c.ie, c.it)) / x;
        const double uc = UC(m.par, none.copt(c.ia, c.il, c.ie, c.it));
        EXPECT_NEAR(slope / uc, 1, c.tolerance);
    }
}

// Scored with the whole period utility, the walk along the policies lands
// on the values of the solve that received the transfers, bit for bit in
// the grid model (to rounding with the continuous choice, whose search
// adds the next values in another order where it keeps a grid point):
// both read them in the same budgets. Transfers that differ by cell, with
// every column solved.
TEST_P(Transfers, TheWalkAlongThePoliciesScoresThemAsTheSolveDid) {
    SmallModel m = solved_model(GetParam());
    m.settings.retirees_once = false;
    m.settings.workers_once = false;
    Array<double, 4> each({m.grid.nk, m.grid.nl, ne, nages});
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
                    each(ia, il, ie, it) = 0.002 * ((ia + 2 * il + 3 * ie + it) % 7) - 0.005;
    PeriodTransfers t = to_every_age(0.004);
    t.by_cell = &each;
    const HouseholdSolution paid = period_before(m, m.prices, &t);
    Array<double, 4> walked({m.grid.nk, m.grid.nl, ne, nages});
    walk_period(m.par, m.grid, m.prices, paid, m.settings, whole_utility(m.par), m.sol.v, walked,
                &t);
    const bool exact = GetParam().assets == AssetChoice::grid;
    for (std::ptrdiff_t c = 0; c < walked.size(); ++c) {
        const double v = paid.v.data()[c];
        if (exact)
            ASSERT_TRUE(same_bits(walked.data()[c], v)) << c << ": " << walked.data()[c];
        else
            ASSERT_NEAR(walked.data()[c], v, 1e-13 * std::abs(v)) << c;
    }
}

// A transfer that leaves a cell far richer than the next one up the
// asset grid changes no other cell: the next cell's search, which starts
// below the choice of the cell before, starts afresh.
TEST_P(Transfers, ATransferToOneCellChangesNoOtherCell) {
    const SmallModel m = solved_model(GetParam());
    Settings every_column = m.settings;
    every_column.retirees_once = false;
    every_column.workers_once = false;
    const HouseholdSolution none = period_before(m, m.prices, nullptr, &every_column);
    for (const auto& [il, ie, it] : {std::array<int32_t, 3>{1, 1, 50}, {2, 1, 30}, {1, 4, 10}}) {
        SCOPED_TRACE(::testing::Message() << il << "," << ie << "," << it);
        Array<double, 4> one({m.grid.nk, m.grid.nl, ne, nages});
        one(2, il, ie, it) = 6.0;
        PeriodTransfers t;
        t.by_cell = &one;
        const HouseholdSolution paid = period_before(m, m.prices, &t, &every_column);
        EXPECT_GT(paid.kopt(2, il, ie, it), none.kopt(3, il, ie, it) + 1);
        for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
            if (ia == 2) continue;
            EXPECT_EQ(paid.kopt(ia, il, ie, it), none.kopt(ia, il, ie, it)) << ia;
            EXPECT_NEAR(paid.v(ia, il, ie, it), none.v(ia, il, ie, it),
                        1e-9 * std::abs(none.v(ia, il, ie, it)))
                << ia;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, Transfers,
                         ::testing::Values(ModelCase{"grid", AssetChoice::grid, 1},
                                           ModelCase{"grid_hours_given", AssetChoice::grid, 3},
                                           ModelCase{"continuous", AssetChoice::continuous, 1}),
                         [](const auto& info) { return info.param.name; });

// Transfers by cell where an age's cells are solved after a guess of
// where their searches start are refused rather than solved wrongly.
TEST(TransfersByCell, AreRefusedWhereTheAgesAreSolvedOneAfterAnother) {
    SmallModel m = small_model(6, 2);
    Array<double, 4> each({m.grid.nk, m.grid.nl, ne, nages});
    PeriodTransfers t;
    t.by_cell = &each;
    EXPECT_THROW(solve_households(m.par, m.grid, m.prices, Later::stationary(m.sol), m.sol,
                                  m.settings, nullptr, nullptr, &t),
                 std::invalid_argument);
}

} // namespace
} // namespace olgui
