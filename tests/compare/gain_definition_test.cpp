// The gain of newborns is what it is defined as: with every consumption of
// the base, in every cell along its policies, scaled by 1 + gain, a newborn
// is as well off as in the reform. Checked on a solved small economy with
// the model's own transitions, whose rows do not sum to exactly 1.
#include "compare/welfare_gain.hpp"
#include "equilibrium/cell_statistics.hpp"
#include "household/consumption_value.hpp"
#include "household/policy_values.hpp"
#include "household/preferences.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

using testing::SmallModel;

struct Solved {
    SmallModel m;
    WelfareSplit split;
};

Solved solved(double s) {
    Solved out{testing::small_model(7, 4), {}};
    SmallModel& m = out.m;
    m.par.s = s;
    m.solve();
    m.distribution();
    out.split = newborn_welfare_parts(
        consumption_values(m.par, m.grid, m.prices, m.sol, m.settings),
        discounted_masses(m.par, m.grid, m.prices, m.sol, m.settings), m.sol, m.dist);
    return out;
}

// The newborns' welfare along the base's policies, every period scored
// by `score`, weighted as the welfare weights them.
double newborn_sum(const SmallModel& m, const PeriodScore& score) {
    double sum = 0;
    walk_policies(m.par, m.grid, m.prices, m.sol, m.settings, score,
                  [&](int32_t it, const Array<double, 3>& layer) {
                      if (it != 1) return;
                      for (int32_t ie = 1; ie <= ne; ++ie)
                          sum = sum + layer(1, 1, ie) * m.dist.mass(1, 1, ie, 1);
                  });
    return sum;
}

// The base's welfare, and its parts, with every consumption scaled.
compare::Welfare scaled(const SmallModel& m, double factor) {
    const Parameters& p = m.par;
    const PeriodScore whole{[&](double c, double l) { return UTILITY(p, factor * c, l); }, neginf,
                            false};
    const PeriodScore consumption{
        [&](double c, double) { return consumption_utility(p, factor * c); }, 0, true};
    compare::Welfare w;
    w.total = newborn_sum(m, whole);
    w.consumption = newborn_sum(m, consumption);
    w.leisure = w.total - w.consumption;
    return w;
}

TEST(GainDefinition, ScalingTheBaseConsumptionByOnePlusTheGainGivesTheReform) {
    for (const double s : {1.0, 2.0}) {
        const Solved b = solved(s);
        const compare::Welfare base{b.m.stats.welfare, b.split.consumption, b.split.leisure,
                                    b.split.discounted_mass};
        ASSERT_TRUE(std::isfinite(base.consumption) && std::isfinite(base.discounted_mass));
        for (const double gain : {0.02, -0.03, 0.25}) {
            const compare::Welfare reform = scaled(b.m, 1 + gain);
            EXPECT_NEAR(compare::consumption_equivalent(s, base, reform), gain, 1e-12)
                << "s " << s << ", gain " << gain;
        }
    }
}

} // namespace
} // namespace olgui
