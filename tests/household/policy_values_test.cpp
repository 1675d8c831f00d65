#include "household/policy_values.hpp"

#include "household/consumption_value.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

using testing::small_model;
using testing::SmallModel;

struct Shortcuts {
    bool retirees_once, workers_once;
};

class PolicyValues : public ::testing::TestWithParam<Shortcuts> {};

// Scored with the whole period utility, the walk must land on the value
// function bit for bit: it then uses the very consumption, hours and
// continuation weights the value used, which the consumption part relies on.
TEST_P(PolicyValues, WholeUtilityReproducesTheValueFunction) {
    for (const int32_t scen : {1, 3}) {
        SCOPED_TRACE(scen);
        SmallModel m = small_model(7, 4);
        m.par.scen = scen;
        m.par.labor0 = 0.3;
        m.settings.retirees_once = GetParam().retirees_once;
        m.settings.workers_once = GetParam().workers_once;
        m.solve();
        int32_t layers = 0;
        walk_policies(m.par, m.grid, m.prices, m.sol, m.settings, whole_utility(m.par),
                      [&](int32_t it, const Array<double, 3>& layer) {
                          ++layers;
                          for (int32_t ie = 1; ie <= ne; ++ie)
                              for (int32_t il = 1; il <= m.grid.nl; ++il)
                                  for (int32_t ia = 1; ia <= m.grid.nk; ++ia)
                                      ASSERT_TRUE(testing::same_bits(layer(ia, il, ie),
                                                                     m.sol.v(ia, il, ie, it)))
                                          << "cell " << ia << "," << il << "," << ie << "," << it
                                          << ": " << layer(ia, il, ie) << " against "
                                          << m.sol.v(ia, il, ie, it);
                      });
        EXPECT_EQ(layers, nages);
    }
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, PolicyValues,
                         ::testing::Values(Shortcuts{true, true}, Shortcuts{false, false}));

// Nobody saves or works, so everyone consumes gtr while working and
// pen + gtr in retirement: the consumption part of a newborn is a sum of
// two geometric series, the same in every state.
SmallModel hand_made() {
    SmallModel m = small_model(3, 3);
    testing::set_exact_transitions(m.grid);
    m.par.scen = 3;
    m.par.labor0 = 0;
    m.par.theta = 0;
    m.prices.wmin = 0;
    m.prices.r = 0;
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                    m.sol.v(ia, il, ie, it) = 0; // anything but "nothing found"
                    m.sol.kopt(ia, il, ie, it) = 1;
                    m.sol.lopt(ia, il, ie, it) = 0;
                }
    return m;
}

double hand_sum(const SmallModel& m) {
    double sum = 0, discount = 1;
    for (int32_t it = 1; it <= nages; ++it) {
        const double c = it <= nw ? m.prices.gtr : m.prices.pen + m.prices.gtr;
        sum += discount * (-1 / c); // s = 2
        discount *= m.par.b;
    }
    return sum;
}

std::array<double, ne + 1> values_of(const SmallModel& m) {
    return consumption_values(m.par, m.grid, m.prices, m.sol, m.settings);
}

TEST(ConsumptionValues, SumTheDiscountedUtilityOfConsumptionAlongThePolicies) {
    SmallModel m = hand_made();
    const std::array<double, ne + 1> m_vcons = values_of(m);
    for (int32_t ie = 1; ie <= ne; ++ie)
        EXPECT_NEAR(m_vcons[ie], hand_sum(m), 1e-12 * std::abs(hand_sum(m))) << ie;
}

// A cell without a feasible choice makes the part undefined for whoever
// reaches it, and for nobody else.
TEST(ConsumptionValues, ACellWithoutAChoiceIsUndefinedOnlyForThoseWhoReachIt) {
    SmallModel unreached = hand_made();
    unreached.sol.v(2, 1, 3, 30) = neginf; // everyone stays at asset point 1
    const std::array<double, ne + 1> unreached_vcons = values_of(unreached);
    for (int32_t ie = 1; ie <= ne; ++ie) EXPECT_TRUE(std::isfinite(unreached_vcons[ie]));

    SmallModel reached = hand_made();
    reached.sol.v(1, 1, 3, 30) = neginf;
    const std::array<double, ne + 1> reached_vcons = values_of(reached);
    for (int32_t ie = 1; ie <= ne; ++ie) EXPECT_TRUE(std::isnan(reached_vcons[ie])) << ie;

    // A retiree who cannot consume is penalised, not valued.
    SmallModel broke = hand_made();
    broke.prices.pen = -1;
    const std::array<double, ne + 1> broke_vcons = values_of(broke);
    EXPECT_TRUE(std::isnan(broke_vcons[2]));
}

} // namespace
} // namespace olgui
