#include "household/policy_values.hpp"

#include "household/consumption_value.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

using testing::small_model;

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
        ModelState m = small_model(7, 4);
        m.scen = scen;
        m.labor0 = 0.3;
        m.settings.retirees_once = GetParam().retirees_once;
        m.settings.workers_once = GetParam().workers_once;
        Console quiet(nullptr);
        solve_retirees(m, quiet);
        solve_workers(m, quiet);
        int32_t layers = 0;
        walk_policies(m, whole_utility(m), [&](int32_t it, const Array<double, 3>& layer) {
            ++layers;
            for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
                for (int32_t il = 1; il <= m.nl; ++il)
                    for (int32_t ia = 1; ia <= m.nk; ++ia)
                        ASSERT_TRUE(testing::same_bits(layer(ia, il, ie), m.v(ia, il, ie, it)))
                            << "cell " << ia << "," << il << "," << ie << "," << it << ": "
                            << layer(ia, il, ie) << " against " << m.v(ia, il, ie, it);
        });
        EXPECT_EQ(layers, ModelState::nages);
    }
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, PolicyValues,
                         ::testing::Values(Shortcuts{true, true}, Shortcuts{false, false}));

// Nobody saves or works, so everyone consumes gtr while working and
// pen + gtr in retirement: the consumption part of a newborn is a sum of
// two geometric series, the same in every state.
ModelState hand_made() {
    ModelState m = small_model(3, 3);
    testing::set_exact_transitions(m);
    m.scen = 3;
    m.labor0 = 0;
    m.theta = 0;
    m.wmin = 0;
    m.r = 0;
    for (int32_t it = 1; it <= ModelState::nages; ++it)
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia) {
                    m.v(ia, il, ie, it) = 0; // anything but "nothing found"
                    m.kopt(ia, il, ie, it) = 1;
                    m.lopt(ia, il, ie, it) = 0;
                }
    return m;
}

double hand_sum(const ModelState& m) {
    double sum = 0, discount = 1;
    for (int32_t it = 1; it <= ModelState::nages; ++it) {
        const double c = it <= ModelState::nw ? m.gtr : m.pen + m.gtr;
        sum += discount * (-1 / c); // s = 2
        discount *= m.b;
    }
    return sum;
}

TEST(ConsumptionValues, SumTheDiscountedUtilityOfConsumptionAlongThePolicies) {
    ModelState m = hand_made();
    consumption_values(m);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        EXPECT_NEAR(m.vcons[ie], hand_sum(m), 1e-12 * std::abs(hand_sum(m))) << ie;
}

// A cell without a feasible choice makes the part undefined for whoever
// reaches it, and for nobody else.
TEST(ConsumptionValues, ACellWithoutAChoiceIsUndefinedOnlyForThoseWhoReachIt) {
    ModelState unreached = hand_made();
    unreached.v(2, 1, 3, 30) = unreached.neginf; // everyone stays at asset point 1
    consumption_values(unreached);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        EXPECT_TRUE(std::isfinite(unreached.vcons[ie]));

    ModelState reached = hand_made();
    reached.v(1, 1, 3, 30) = reached.neginf;
    consumption_values(reached);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        EXPECT_TRUE(std::isnan(reached.vcons[ie])) << ie;

    // A retiree who cannot consume is penalised, not valued.
    ModelState broke = hand_made();
    broke.pen = -1;
    consumption_values(broke);
    EXPECT_TRUE(std::isnan(broke.vcons[2]));
}

} // namespace
} // namespace olgui
