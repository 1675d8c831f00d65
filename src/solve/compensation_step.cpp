#include "solve/compensation_step.hpp"

#include "household/preferences.hpp"
#include "model/sizes.hpp"
#include "toolbox/number_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace olgui {

namespace {

// A value that is a utility: neither the mark of a cell without a choice
// nor a penalised one.
bool is_utility(double v) {
    return std::isfinite(v) && v > utility_penalty / 2;
}

// Where the alive cells' part of the gap stands: the largest miss of a
// cell with mass, and the mass whose miss is defined.
struct AliveMiss {
    double largest = 0;
    int32_t age = 0;
    double compensated = 0, mass = 0;
};

} // namespace

double alive_paid(const Array<double, 4>& alive, const Distribution& dist) {
    double sum = 0;
    for (int32_t it = 2; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= dist.mass.extent(1); ++il)
                for (int32_t ia = 1; ia <= dist.mass.extent(0); ++ia)
                    sum += dist.mass(ia, il, ie, it) * alive(ia, il, ie, it);
    return sum;
}

CompensationStep compensation_step(const AuthorityTransfers& now, const CompensationBaseline& base,
                                   const CompensatedValues& path, const AgeMasses& masses,
                                   const Parameters& p) {
    const double s = p.s;
    const std::vector<double> q = discount_factors(path.rates);
    const std::vector<double> weights = cohort_weights(q, masses);
    const double weight_after = long_run_weight(q, masses, path.long_run_rate);
    CompensationStep out;
    out.present_value = present_value(alive_paid(now.alive, base.dist), now.born, now.long_run,
                                      weights, weight_after);

    // Every cell alive at the reform: a Newton step on its value, which a
    // transfer in period 1 raises by the marginal utility of consumption
    // then, taking at most half of that consumption away.
    AuthorityTransfers aim{now.alive, now.born, now.long_run};
    AliveMiss miss;
    const Array<double, 4>& vb = base.value;
    const int32_t nk = vb.extent(0), nl = vb.extent(1);
    for (int32_t it = 2; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ia = 1; ia <= nk; ++ia) {
                    const double v = path.value(ia, il, ie, it), before = vb(ia, il, ie, it);
                    const double c = path.consumption(ia, il, ie, it);
                    if (is_utility(v) && is_utility(before) && c > 0) {
                        const double step = (before - v) / UC(p, c);
                        aim.alive(ia, il, ie, it) += std::max(step, -c / 2);
                    }
                    const double m = base.dist.mass(ia, il, ie, it);
                    if (m == 0) continue;
                    const double cb = base.consumption(ia, il, ie, it);
                    const double cev = compare::consumption_equivalent(
                        s, {before, cb, before - cb, base.discounted_mass(ia, il, ie, it)},
                        {v, path.consumption_part(ia, il, ie, it),
                         v - path.consumption_part(ia, il, ie, it), 0});
                    miss.mass += m;
                    if (std::isnan(cev)) continue; // no transfer reaches what is no utility
                    miss.compensated += m;
                    if (std::abs(cev) > miss.largest) {
                        miss.largest = std::abs(cev);
                        miss.age = it;
                    }
                }
    out.share_compensated = miss.compensated / miss.mass;
    out.alive_miss = miss.largest;

    // The born cohorts aim at a common welfare W^B + y; the present value
    // of all aims is linear in y, and zero at one y.
    const std::size_t periods = now.born.size();
    const double wb = base.newborn.total;
    double level = alive_paid(aim.alive, base.dist), slope = 0;
    for (std::size_t t = 0; t < periods; ++t) {
        level += weights[t] * (now.born[t] + (wb - path.born_welfare[t]) / path.born_marginal[t]);
        slope += weights[t] / path.born_marginal[t];
    }
    level += weight_after * (now.long_run + (wb - path.long_run_welfare) / path.long_run_marginal);
    slope += weight_after / path.long_run_marginal;
    const double y = -level / slope;
    // A cohort born late in the path receives its transfer in few periods
    // before the long run's: a step may not take more than half of what
    // its poorest newborns consume.
    for (std::size_t t = 0; t < periods; ++t)
        aim.born[t] =
            now.born[t] + std::max((wb + y - path.born_welfare[t]) / path.born_marginal[t],
                                   -path.born_poorest[t] / 2);
    aim.long_run = now.long_run + (wb + y - path.long_run_welfare) / path.long_run_marginal;
    const compare::Welfare& nb = base.newborn;
    out.efficiency_gain = compare::consumption_equivalent(
        s, nb, {wb + y, nb.consumption + y, nb.leisure, nb.discounted_mass});

    // Halfway to the aims.
    out.next = aim;
    for (std::ptrdiff_t c = 0; c < aim.alive.size(); ++c)
        out.next.alive.data()[c] =
            now.alive.data()[c] + compensation_weight * (aim.alive.data()[c] - now.alive.data()[c]);
    for (std::size_t t = 0; t < periods; ++t)
        out.next.born[t] = now.born[t] + compensation_weight * (aim.born[t] - now.born[t]);
    out.next.long_run = now.long_run + compensation_weight * (aim.long_run - now.long_run);

    // The gap: the largest miss in consumption terms, the present value and
    // the debt's miss against a period's output; the first undefined part
    // decides it.
    out.gap = miss.largest;
    out.decided_by = "compensation of age " + std::to_string(miss.age) + " at the reform";
    auto consider = [&](double d, auto&& name) {
        if (std::isnan(out.gap) || !(std::isnan(d) || d > out.gap)) return;
        out.gap = d;
        out.decided_by = name();
    };
    for (std::size_t t = 0; t < periods; ++t)
        consider(std::abs(path.born_cev[t] - out.efficiency_gain),
                 [t] { return "gain of the cohort born in period " + std::to_string(t + 1); });
    consider(std::abs(path.long_run_cev - out.efficiency_gain),
             [] { return std::string("gain of the cohorts born after the path"); });
    consider(std::abs(out.present_value) / base.output,
             [] { return std::string("present value of the transfers"); });
    consider(std::abs(path.debt_after - path.long_run_debt) / base.output,
             [] { return std::string("debt carried into the long run"); });
    return out;
}

} // namespace olgui
