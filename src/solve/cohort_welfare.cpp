#include "solve/cohort_welfare.hpp"

#include "household/policy_values.hpp"

namespace olgui {

namespace {

// The sum over the cells of age it of the distribution `d` with mass, of
// their mass times a value: cells nobody holds stay out, whatever their
// value.
template <class Value> double over_age(const Distribution& d, int32_t it, Value value) {
    double sum = 0;
    for (int32_t ia = 1; ia <= d.mass.extent(0); ++ia)
        for (int32_t il = 1; il <= d.mass.extent(1); ++il)
            for (int32_t ie = 1; ie <= ne; ++ie) {
                const double m = d.mass(ia, il, ie, it);
                if (m != 0) sum += m * value(ia, il, ie);
            }
    return sum;
}

} // namespace

BaselineCells baseline_cells(const SteadyState& base) {
    const Parameters& p = base.par;
    const HouseholdSolution& s = base.households;
    return {
        stationary_values(p, base.grid, base.result.prices, s, base.settings, consumption_part(p)),
        stationary_values(p, base.grid, base.result.prices, s, base.settings, one_per_period())};
}

BaselineCohorts baseline_cohorts(const SteadyState& base, const BaselineCells& cells) {
    const HouseholdSolution& s = base.households;
    const Array<double, 4>& consumption = cells.consumption;
    const Array<double, 4>& masses = cells.discounted_mass;
    BaselineCohorts b;
    for (int32_t it = 1; it <= nages; ++it) {
        compare::Welfare& w = b.alive[std::size_t(it)];
        w.total = over_age(base.dist, it,
                           [&](int32_t a, int32_t l, int32_t e) { return s.v(a, l, e, it); });
        w.consumption = over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
            return consumption(a, l, e, it);
        });
        w.leisure = w.total - w.consumption;
        w.discounted_mass = over_age(
            base.dist, it, [&](int32_t a, int32_t l, int32_t e) { return masses(a, l, e, it); });
    }
    const IterationResult& r = base.result;
    b.newborn = {r.stats.welfare, r.welfare.consumption, r.welfare.leisure,
                 r.welfare.discounted_mass};
    return b;
}

void cohort_gains(const BaselineCohorts& baseline, const SteadyState& base,
                  const TransitionPath& path, TransitionResult& out) {
    const double s = base.par.s;
    const HouseholdSolution& first = path.solution(1);
    const Array<double, 4>& consumption = path.first_period_consumption();
    const HouseholdSolution& before = base.households;
    out.alive.assign(std::size_t(nages), {});
    double all_mass = 0, all_gaining = 0;
    for (int32_t it = 1; it <= nages; ++it) {
        compare::Welfare w;
        w.total = over_age(base.dist, it,
                           [&](int32_t a, int32_t l, int32_t e) { return first.v(a, l, e, it); });
        w.consumption = over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
            return consumption(a, l, e, it);
        });
        w.leisure = w.total - w.consumption;
        const double mass = over_age(base.dist, it, [](int32_t, int32_t, int32_t) { return 1.0; });
        const double gaining = over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
            return first.v(a, l, e, it) > before.v(a, l, e, it) ? 1.0 : 0.0;
        });
        CohortGain& g = out.alive[std::size_t(it - 1)];
        g.when = it;
        g.cev = compare::consumption_equivalent(s, baseline.alive[std::size_t(it)], w);
        g.share_gaining = gaining / mass;
        all_mass = all_mass + mass;
        all_gaining = all_gaining + gaining;
    }
    out.alive_share_gaining = all_gaining / all_mass;
    const int32_t periods = static_cast<int32_t>(out.path.size());
    out.born.assign(std::size_t(periods), {});
    for (int32_t t = 1; t <= periods; ++t) {
        const std::array<double, ne + 1>& v = path.newborn_values(t);
        const std::array<double, ne + 1>& c = path.newborn_consumption(t);
        compare::Welfare w;
        double mass = 0, gaining = 0;
        // As the welfare of the newborns of a steady state: their cells
        // weighted by the masses every period seeds.
        for (int32_t ie = 1; ie <= ne; ++ie) {
            const double m = base.dist.mass(1, 1, ie, 1);
            w.total = w.total + v[ie] * m;
            if (m == 0) continue;
            w.consumption = w.consumption + c[ie] * m;
            mass = mass + m;
            if (v[ie] > before.v(1, 1, ie, 1)) gaining = gaining + m;
        }
        w.leisure = w.total - w.consumption;
        CohortGain& g = out.born[std::size_t(t - 1)];
        g.when = t;
        g.cev = compare::consumption_equivalent(s, baseline.newborn, w);
        g.share_gaining = gaining / mass;
    }
}

} // namespace olgui
