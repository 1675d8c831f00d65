/*
 * Checks the residual whose root gives a worker's hours, and the faster form of it that the root
 * search evaluates. FOC is the reference: it is compared with its current terms where later
 * benefits vanish, then probed for the labour points it reads. HoursCondition is built from terms
 * shared by one age and state and then from one cell; it must return the same bits as FOC, and may
 * call a stretch of hours constant only where it is.
 */
#include "household/foc.hpp"

#include "household/preferences.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace olgui {
namespace {

using testing::fill_policies;
using testing::same_bits;
using testing::small_model;
using testing::SmallModel;

Cell cell_at(const SmallModel& m, int32_t ia, int32_t il, int32_t ie, int32_t it, int32_t ja) {
    Cell c;
    c.ia = ia;
    c.il = il;
    c.ie = ie;
    c.it = it;
    c.ja = ja;
    c.k = m.grid.kgrid(ia);
    c.kn = m.grid.kgrid(ja);
    return c;
}

// The residual without the benefit terms of later ages.
double current_terms(const SmallModel& m, const Cell& c, double l) {
    const double prod = m.grid.prod(c.ie), ef = m.grid.ef(c.it);
    const PeriodPrices& pr = m.prices;
    // The test compares bits, so the order of the factors matters: regrouping them, or keeping a
    // product in a float, could change the last digit and fail it.
    const double c0 = (1 + pr.r) * c.k + pr.gtr + (1 - pr.tau) * pr.w * prod * ef * l - c.kn;
    return UL(m.par, l) - (1 - pr.tau) * UC(m.par, c0) * pr.w * prod * ef;
}

TEST(Foc, ReducesToTheCurrentTermsWithoutAFutureBenefit) {
    struct Case {
        const char* what;
        int32_t it;
        double theta;
        bool never_unemployed_next; // trans(ie, 1) = 0
    };
    // Each case removes the future benefit in its own way: no working age follows nw, a theta of 0
    // pays nothing, and a chance of 0 of becoming unemployed gives the benefit no weight.
    const std::vector<Case> cases = {
        {"last working age", nw, 0.6, false},
        {"no replacement", 12, 0.0, false},
        {"no spell", 12, 0.6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallModel m = small_model(4, 3);
        fill_policies(m);
        m.par.theta = c.theta;
        if (c.never_unemployed_next)
            for (int32_t ie = 2; ie <= ne; ++ie) m.grid.trans(ie, 1) = 0;
        const testing::StationaryProblem pm(m);
        for (int32_t ie = 2; ie <= ne; ++ie)
            for (int32_t ja = 1; ja <= m.grid.nk; ++ja)
                for (double l : {0.0, 0.1, 0.3, 0.6}) {
                    const Cell cell = cell_at(m, 3, 2, ie, c.it, ja);
                    EXPECT_TRUE(same_bits(FOC(pm, cell, l), current_terms(m, cell, l)))
                        << "ie " << ie << ", ja " << ja << ", l " << l;
                }
    }
    // The benefit of later ages lowers the residual.
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    const Cell cell = cell_at(m, 3, 2, 3, 12, 2);
    EXPECT_LT(FOC(testing::StationaryProblem(m), cell, 0.3), current_terms(m, cell, 0.3));
}

// Effective labour at or below 0 reads the first labour point alone, at or
// above xmax the last alone, on a stored point that point alone (the point
// above gets weight 0); between the last stored point and xmax the split
// still reaches below the last point.
TEST(Foc, ReadsOnlyTheLabourPointsItsPlacementNames) {
    SmallModel m = small_model(4, 3);
    fill_policies(m);
    const int32_t it = 25, ie = 5; // the largest effective labour per hour
    const double pe = double(m.grid.prod(ie)) * double(m.grid.ef(it));
    // Ties hours to the grid: at lmax this age and state reach xmax exactly, so the case at the
    // maximum tests the boundary itself.
    ASSERT_EQ(pe * m.par.lmax, m.grid.xmax);
    struct Case {
        const char* what;
        double l;
        int32_t changed; // labour point whose unemployed policies change
        bool matters;
    };
    const double on_point = testing::hours_for_labour(m.grid, it, ie, m.grid.xgrid(2));
    ASSERT_FALSE(std::isnan(on_point));
    const double just_below_max = std::nextafter(m.par.lmax, 0.0);
    // One step below lmax must still lie above the last stored point, or the last case would test
    // an ordinary interval.
    ASSERT_GT(pe * just_below_max, double(m.grid.xgrid(3)));
    const std::vector<Case> cases = {
        {"no hours", 0.0, 2, false},
        {"maximum", m.par.lmax, 2, false},
        {"beyond the maximum", m.par.lmax * 1.01, 2, false},
        {"on point 2, below", on_point, 1, false},
        {"on point 2, above", on_point, 3, false},
        {"on point 2, itself", on_point, 2, true},
        {"between points 1 and 2", 0.5 * on_point, 1, true},
        {"between point 3 and xmax", just_below_max, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so changes don't pile up. Only the unemployed state of later
        // working ages is altered, at one labour point; a different residual then means that this
        // point was read with some weight.
        SmallModel changed = m;
        for (int32_t a = it + 1; a <= nw; ++a)
            for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                changed.sol.copt(ia, c.changed, 1, a) = 5.0f;
                changed.sol.kopt(ia, c.changed, 1, a) = m.grid.nk;
            }
        const Cell cell = cell_at(m, 2, 1, ie, it, 3);
        EXPECT_EQ(!same_bits(FOC(testing::StationaryProblem(changed), cell, c.l),
                             FOC(testing::StationaryProblem(m), cell, c.l)),
                  c.matters);
    }
}

// Hours at which the fast evaluation is most likely to part from the
// definition: the ends, every stored grid point of effective labour, the
// gap between the last stored point and xmax, and beyond.
std::vector<double> probe_hours(const SmallModel& m, int32_t it, int32_t ie) {
    std::vector<double> hours = {-0.002,     0.0,
                                 1e-9,       0.05,
                                 0.2,        0.37,
                                 0.5,        std::nextafter(m.par.lmax, 0.0),
                                 m.par.lmax, m.par.lmax * 1.01};
    for (int32_t j = 1; j <= m.grid.nl; ++j) {
        const double l = testing::hours_for_labour(m.grid, it, ie, double(m.grid.xgrid(j)));
        // NaN stands for a grid point that no hours reach exactly at this age and state, so it is
        // left out.
        if (!std::isnan(l)) hours.push_back(l);
    }
    const double gap = (double(m.grid.xgrid(m.grid.nl)) + m.grid.xmax) / 2;
    // The midpoint in effective labour is turned back into hours. An age and state with less
    // labour per hour than the best needs more than lmax to get there, so the gap is probed beyond
    // the permitted hours as well.
    hours.push_back(gap / (double(m.grid.prod(ie)) * double(m.grid.ef(it))));
    hours.push_back(m.grid.xmax / (double(m.grid.prod(ie)) * double(m.grid.ef(it))));
    return hours;
}

TEST(Foc, HoursConditionReproducesTheDefinitionBitForBit) {
    SmallModel m = small_model(5, 3);
    fill_policies(m);
    // If the last stored point were at or above xmax there would be no gap to probe.
    ASSERT_LT(double(m.grid.xgrid(m.grid.nl)), m.grid.xmax);
    const testing::StationaryProblem pm(m);
    int64_t on_grid = 0, in_gap = 0;
    for (const bool fast : {true, false})
        for (const int32_t it : {1, 2, 17, 25, 38, 39, 40})
            for (int32_t ie = 2; ie <= ne; ++ie) {
                // Depends on age and state alone, so one object serves every pair of asset points
                // in the loops below.
                const FocAgeTerms terms(pm, it, ie);
                const double pe = double(m.grid.prod(ie)) * double(m.grid.ef(it));
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
                    for (int32_t ja = 1; ja <= m.grid.nk; ++ja) {
                        const Cell cell = cell_at(m, ia, 1, ie, it, ja);
                        const HoursCondition f(pm, terms, cell, fast);
                        for (const double l : probe_hours(m, it, ie)) {
                            const double x = pe * l;
                            // Starts at 2 because zero hours already hit the first point; counting
                            // that would let the final check pass with no upper point reached.
                            for (int32_t j = 2; j <= m.grid.nl; ++j)
                                on_grid += x == m.grid.xgrid(j);
                            in_gap += x > m.grid.xgrid(m.grid.nl) && x < m.grid.xmax;
                            ASSERT_TRUE(same_bits(f(l), FOC(pm, cell, l)))
                                << "fast " << fast << ", age " << it << ", state " << ie << ", ia "
                                << ia << ", ja " << ja << ", l " << l;
                        }
                    }
            }
    // The probes did reach the upper grid points and the gap.
    EXPECT_GT(on_grid, 0);
    EXPECT_GT(in_gap, 0);
}

// Where the condition says it is constant, every point of the stretch must
// give that value: the root search then skips evaluating it there.
TEST(Foc, ConstantOnlyWhereEveryPointAgrees) {
    SmallModel m = small_model(5, 3);
    fill_policies(m);
    const testing::StationaryProblem pm(m);
    int64_t claimed = 0, refused = 0;
    for (const int32_t it : {1, 20, 39, 40})
        for (int32_t ie = 2; ie <= ne; ++ie) {
            const FocAgeTerms terms(pm, it, ie);
            for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
                for (int32_t ja = 1; ja <= m.grid.nk; ++ja) {
                    const Cell cell = cell_at(m, ia, 1, ie, it, ja);
                    const HoursCondition f(pm, terms, cell, true);
                    // The first three stretches lie so near 0 that adding such hours to a number
                    // of ordinary size rounds them away; 0x1p-1074 is the smallest positive
                    // double. The fourth is wide, and the last joins two neighbouring doubles with
                    // nothing between them.
                    const double stretches[][2] = {{0x1p-1074, 1e-20},
                                                   {1e-300, 1e-18},
                                                   {1e-30, 1e-25},
                                                   {0.1, 0.3},
                                                   {0.25, std::nextafter(0.25, 1.0)}};
                    for (const auto& s : stretches) {
                        double v = 0;
                        // A refusal is no failure, and v is not looked at after one; only a claim
                        // has to be proved.
                        if (!f.constant_on(s[0], s[1], v)) {
                            ++refused;
                            continue;
                        }
                        ++claimed;
                        // Steps grow sevenfold because a stretch can cover hundreds of powers of
                        // ten: from 1e-300 to 1e-20 takes about 330. The added 1e-300 lifts the
                        // smallest double there in one step instead of about 28. The upper end is
                        // usually stepped over, so it is checked on its own afterwards.
                        for (double l = s[0]; l < s[1]; l = l * 7 + 1e-300)
                            ASSERT_TRUE(same_bits(f(l), v)) << "age " << it << ", l " << l;
                        ASSERT_TRUE(same_bits(f(s[1]), v));
                    }
                }
        }
    // Both outcomes must occur: without claims no value was compared, and without refusals the
    // stretches never left what the condition accepts.
    EXPECT_GT(claimed, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace olgui
