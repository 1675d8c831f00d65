// The continuous saving choice against what must hold of it: its grid
// points are among its choices, its distribution keeps the mean of the
// assets chosen, its hours do not depend on where their search starts,
// the walk along its policies gives its values back, and the thread
// count changes nothing.
#include "household/continuous_choice.hpp"

#include "household/foc.hpp"
#include "household/hours_search.hpp"
#include "household/households.hpp"
#include "household/policy_values.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace olgui {
namespace {

using testing::same_bits;
using testing::small_model;
using testing::SmallModel;

// A small model with the continuous choice, solved twice the steady
// state's way so that its values and policies are far from the start.
SmallModel continuous_model(int32_t nk, int32_t nl, int32_t scen) {
    SmallModel m = small_model(nk, nl);
    m.par.assets = AssetChoice::continuous;
    m.par.scen = scen;
    if (scen == 3) m.par.labor0 = 0.35;
    m.sol = HouseholdSolution(nk, nl, AssetChoice::continuous);
    m.solve();
    m.solve();
    return m;
}

struct ModelCase {
    std::string name;
    int32_t scen;
};

class ContinuousChoice : public ::testing::TestWithParam<ModelCase> {};

// Both models solve one period against the same next solution at the same
// prices. Where the continuous search makes the grid model's search (the
// retirees and the unemployed, and with hours given every cell), its value
// is at least the grid model's, and the same to the bit where its choice
// is the grid point.
TEST_P(ContinuousChoice, IsAtLeastTheGridChoiceAndTheSameAtAGridPoint) {
    const SmallModel m = continuous_model(12, 3, GetParam().scen);
    const Later later = Later::stationary(m.sol);
    Parameters grid_par = m.par;
    grid_par.assets = AssetChoice::grid;
    HouseholdSolution cont(12, 3, AssetChoice::continuous), grid(12, 3);
    solve_households(m.par, m.grid, m.prices, later, cont, m.settings);
    solve_households(grid_par, m.grid, m.prices, later, grid, m.settings);
    int32_t better = 0, same = 0;
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= 3; ++il)
                for (int32_t ia = 1; ia <= 12; ++ia) {
                    if (ie > 1 && it <= nw && m.par.scen != 3) continue; // hours of their own
                    SCOPED_TRACE(::testing::Message() << ia << " " << il << " " << ie << " " << it);
                    const double vc = cont.v(ia, il, ie, it), vg = grid.v(ia, il, ie, it);
                    ASSERT_GE(vc, vg);
                    if (cont.kn(ia, il, ie, it) ==
                        double(m.grid.kgrid(cont.kopt(ia, il, ie, it)))) {
                        ASSERT_TRUE(same_bits(vc, vg));
                        ASSERT_EQ(cont.kopt(ia, il, ie, it), grid.kopt(ia, il, ie, it));
                        ++same;
                    } else {
                        ASSERT_GT(vc, vg);
                        ++better;
                    }
                }
    // Both kinds occur, or the test shows nothing.
    EXPECT_GT(better, 0);
    EXPECT_GT(same, 0);
}

// The lottery between the two asset points around each choice keeps the
// mean: the assets held at every age are the mass-weighted mean of the
// assets chosen the age before (the transition matrix's rows, which need
// not sum to 1, carry the mass).
TEST_P(ContinuousChoice, TheDistributionKeepsTheMeanOfTheAssetsChosen) {
    SmallModel m = continuous_model(12, 3, GetParam().scen);
    m.distribution();
    for (int32_t it = 1; it < nages; ++it) {
        double held = 0, chosen = 0;
        for (int32_t ie = 1; ie <= ne; ++ie) {
            double row = 0;
            for (int32_t je = 1; je <= ne; ++je) row += double(m.grid.trans(ie, je));
            for (int32_t il = 1; il <= 3; ++il)
                for (int32_t ia = 1; ia <= 12; ++ia) {
                    held += m.dist.mass(ia, il, ie, it + 1) * double(m.grid.kgrid(ia));
                    chosen += m.dist.mass(ia, il, ie, it) * (it < nw ? row : 1) *
                              m.sol.kn(ia, il, ie, it);
                }
        }
        EXPECT_NEAR(held, chosen, 1e-14 * chosen) << "age " << it + 1;
        if (it == 30) {
            EXPECT_GT(chosen, 0.01);
        }
    }
}

// Walked along its policies with the whole period utility, the value
// comes back cell for cell (to rounding: where the choice is a grid point
// the search adds the next values in another order).
TEST_P(ContinuousChoice, TheWalkAlongThePoliciesGivesTheValues) {
    const SmallModel m = continuous_model(12, 3, GetParam().scen);
    const Array<double, 4> walked =
        stationary_values(m.par, m.grid, m.prices, m.sol, m.settings, whole_utility(m.par));
    for (std::ptrdiff_t c = 0; c < walked.size(); ++c)
        ASSERT_NEAR(walked.data()[c], m.sol.v.data()[c], 1e-13 * std::abs(m.sol.v.data()[c])) << c;
}

// The households' problem of one period is a function of its prices and
// the solutions after it: on more threads, and solved again from another
// earlier solve, every number is the same.
TEST_P(ContinuousChoice, IsTheSameOnAnyThreadsAndFromAnyEarlierSolve) {
    const SmallModel m = continuous_model(12, 3, GetParam().scen);
    const Later later = Later::stationary(m.sol);
    HouseholdSolution one(12, 3, AssetChoice::continuous);
    solve_households(m.par, m.grid, m.prices, later, one, m.settings);
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        HouseholdSolution again = m.sol; // a solve that holds other hours
        Settings settings = m.settings;
        settings.threads = threads;
        solve_households(m.par, m.grid, m.prices, later, again, settings);
        for (std::ptrdiff_t c = 0; c < one.v.size(); ++c) {
            ASSERT_TRUE(same_bits(one.v.data()[c], again.v.data()[c])) << c;
            ASSERT_TRUE(same_bits(one.kn.data()[c], again.kn.data()[c])) << c;
            ASSERT_TRUE(same_bits(one.lopt.data()[c], again.lopt.data()[c])) << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ContinuousChoice,
                         ::testing::Values(ModelCase{"hours_chosen", 1},
                                           ModelCase{"hours_given", 3}),
                         [](const auto& info) { return info.param.name; });

// The hours of an employed cell between two asset points are the root of
// the condition to its tolerance from wherever the search starts.
TEST(ContinuousHours, AreTheRootWhereverTheSearchStarts) {
    const SmallModel m = continuous_model(12, 3, 1);
    const testing::StationaryProblem problem(m);
    const PeriodProblem& pm = problem;
    Task task;
    task.cell = {5, 1, 3, 20, 0, 4.0, 4.37};
    const FocAgeTerms terms(pm, 20, 3);
    const double lneed = hours_needed(pm, terms, 4.0, 0, 4.37);
    const HoursCondition f(pm, terms, task.cell, true);
    double first = -1;
    for (const double start : {lneed, 0.01, 0.2, 0.45, 0.7, m.par.lmax}) {
        SCOPED_TRACE(start);
        const double l = tight_hours(pm, task, terms, start, lneed);
        ASSERT_GT(l, lneed);
        ASSERT_LT(l, m.par.lmax);
        EXPECT_LT(f.continuous(l - 1e-11), 0);
        EXPECT_GT(f.continuous(l + 1e-11), 0);
        if (first < 0) first = l;
        EXPECT_NEAR(l, first, 2e-12);
    }
}

// At an asset point the continuous condition is the grid's: the spell
// starts there with the policies of that point.
TEST(ContinuousHours, AtAGridPointTheSpellStartsAtThatPoint) {
    SmallModel m = continuous_model(12, 3, 1);
    // Policies on the grid points, so that both conditions read the same.
    for (std::ptrdiff_t c = 0; c < m.sol.kn.size(); ++c)
        m.sol.kn.data()[c] = double(m.grid.kgrid(m.sol.kopt.data()[c]));
    const testing::StationaryProblem problem(m);
    const PeriodProblem& pm = problem;
    const FocAgeTerms terms(pm, 12, 4);
    const Cell cell{7, 1, 4, 12, 8, 6.0, 7.0};
    const HoursCondition f(pm, terms, cell, true);
    for (const double l : {0.1, 0.3, 0.5})
        EXPECT_NEAR(f.continuous(l), f(l), 1e-10 * (1 + std::abs(f(l)))) << l;
}

} // namespace
} // namespace olgui
