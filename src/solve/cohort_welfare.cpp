/*
 * Measures the consumption-equivalent gain of cohorts along a transition path against the baseline
 * steady state. The baseline's values are first split into consumption, leisure and discounted
 * mass, by cell and by cohort; cohort_gains then aggregates the path's values with the same
 * baseline masses, so a gain reflects changed values and not a changed mix of households. Each
 * cell with mass is also judged on its own gain, against a precision that gain_precision draws
 * from the gaps left in the solution.
 */
#include "solve/cohort_welfare.hpp"

#include "household/policy_values.hpp"
#include "solve/path_iterations.hpp"

#include <algorithm>
#include <string>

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
                // The value is not even evaluated for an empty cell; an infinite value times a
                // zero mass would turn the whole sum into not-a-number.
                if (m != 0) sum += m * value(ia, il, ie);
            }
    return sum;
}

// Whether the cell's own gain is beyond the precision: +1 gaining, -1
// losing, 0 neither (an undefined gain among them).
class CellVerdict {
  public:
    CellVerdict(const BaselineCohorts& baseline, const HouseholdSolution& before, double s,
                double precision)
        : baseline_(baseline), before_(before), s_(s), precision_(precision) {}

    // Compares one cell under the path with the same cell in the baseline, taking leisure on both
    // sides as the value less its consumption part.
    int operator()(double value, double consumption, int32_t a, int32_t l, int32_t e,
                   int32_t it) const {
        const double vb = before_.v(a, l, e, it), cb = baseline_.consumption(a, l, e, it);
        const compare::Welfare was{vb, cb, vb - cb, baseline_.masses(a, l, e, it)};
        const compare::Welfare is{value, consumption, value - consumption, 0};
        const double gain = compare::consumption_equivalent(s_, was, is);
        // With a precision of 1e-4 a gain of 2e-4 returns 1 and one of 5e-5 returns 0. A gain that
        // is not a number fails both comparisons and so lands on 0.
        return gain > precision_ ? 1 : gain < -precision_ ? -1 : 0;
    }

  private:
    const BaselineCohorts& baseline_;
    const HouseholdSolution& before_;
    double s_, precision_;
};

// `gaining` and `losing` are masses, not shares; dividing by the cohort's `mass`, which must be
// positive, turns them into shares.
CohortGain gain_of(int32_t when, double s, const compare::Welfare& baseline,
                   const compare::Welfare& w, double mass, double gaining, double losing) {
    CohortGain g;
    g.when = when;
    g.cev = compare::consumption_equivalent(s, baseline, w);
    g.share_gaining = gaining / mass;
    g.share_losing = losing / mass;
    g.transition = w.total;
    g.baseline = baseline.total;
    g.baseline_consumption = baseline.consumption;
    g.baseline_mass = baseline.discounted_mass;
    return g;
}

} // namespace

BaselineCohorts baseline_cohorts(const SteadyState& base) {
    const Parameters& p = base.par;
    const HouseholdSolution& s = base.households;
    BaselineCohorts b;
    // Both calls use the household's solved choices and differ only in what is counted per period:
    // the consumption part of utility here, one per period below.
    b.consumption =
        stationary_values(p, base.grid, base.result.prices, s, base.settings, consumption_part(p));
    b.masses =
        stationary_values(p, base.grid, base.result.prices, s, base.settings, one_per_period());
    for (int32_t it = 1; it <= nages; ++it) {
        // Indexed by age itself, so entry 0 stays at its zeros.
        compare::Welfare& w = b.alive[std::size_t(it)];
        w.total = over_age(base.dist, it,
                           [&](int32_t a, int32_t l, int32_t e) { return s.v(a, l, e, it); });
        w.consumption = over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
            return b.consumption(a, l, e, it);
        });
        // Leisure is the remainder, which makes the two parts add up to the total by construction.
        w.leisure = w.total - w.consumption;
        w.discounted_mass = over_age(
            base.dist, it, [&](int32_t a, int32_t l, int32_t e) { return b.masses(a, l, e, it); });
    }
    const IterationResult& r = base.result;
    // The newborns' welfare is taken from the statistics of the steady state's own result instead
    // of being summed again here.
    b.newborn = {r.stats.welfare, r.welfare.consumption, r.welfare.leisure,
                 r.welfare.discounted_mass};
    return b;
}

double gain_precision(double tolerance, const TransitionResult& r, const SteadyState& before,
                      const SteadyState& after) {
    std::string decided_by;
    // `decided_by` is only there to receive the name path_gap reports; the precision needs the
    // number alone.
    double precision = std::max(tolerance, path_gap(r, decided_by));
    for (const SteadyState* end : {&before, &after}) {
        const int32_t q = end->result.q;
        // `q` counts iterations from 1 while the gaps are stored from 0, so q = 12 reads gaps[11].
        // A `q` outside the record adds nothing to the precision.
        if (q >= 1 && q <= end->record.iterations_run())
            precision = std::max(precision, end->record.gaps[std::size_t(q - 1)].largest());
    }
    return precision;
}

// Needs `out.path` already filled, since its length sets the number of born cohorts, and reads the
// first period's solution from `path` as it stands now.
void cohort_gains(const BaselineCohorts& baseline, const SteadyState& base,
                  const TransitionPath& path, double precision, TransitionResult& out) {
    const double s = base.par.s;
    const HouseholdSolution& first = path.solution(1);
    const Array<double, 4>& consumption = path.first_period_consumption();
    const CellVerdict verdict(baseline, base.households, s, precision);
    out.precision = precision;
    out.alive.assign(std::size_t(nages), {});
    double all_mass = 0, all_gaining = 0, all_losing = 0;
    for (int32_t it = 1; it <= nages; ++it) {
        compare::Welfare w;
        w.total = over_age(base.dist, it,
                           [&](int32_t a, int32_t l, int32_t e) { return first.v(a, l, e, it); });
        w.consumption = over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
            return consumption(a, l, e, it);
        });
        w.leisure = w.total - w.consumption;
        const double mass = over_age(base.dist, it, [](int32_t, int32_t, int32_t) { return 1.0; });
        // Sums the mass of the cells whose verdict equals `side`. Cells with a verdict of 0 enter
        // neither count, so the two shares can add up to less than 1.
        auto counted = [&](int side) {
            return over_age(base.dist, it, [&](int32_t a, int32_t l, int32_t e) {
                return verdict(first.v(a, l, e, it), consumption(a, l, e, it), a, l, e, it) == side
                           ? 1.0
                           : 0.0;
            });
        };
        const double gaining = counted(1), losing = counted(-1);
        // The result is stored from 0 and the baseline by age: age 1 reads alive[1] and writes
        // alive[0].
        out.alive[std::size_t(it - 1)] =
            gain_of(it, s, baseline.alive[std::size_t(it)], w, mass, gaining, losing);
        all_mass = all_mass + mass;
        all_gaining = all_gaining + gaining;
        all_losing = all_losing + losing;
    }
    // Pooled over masses, not an average of the cohorts' shares: masses 0.03 and 0.01, with only
    // the first gaining, give 0.75.
    out.alive_share_gaining = all_gaining / all_mass;
    out.alive_share_losing = all_losing / all_mass;
    const int32_t periods = static_cast<int32_t>(out.path.size());
    out.born.assign(std::size_t(periods), {});
    for (int32_t t = 1; t <= periods; ++t) {
        const std::array<double, ne + 1>& v = path.newborn_values(t);
        const std::array<double, ne + 1>& c = path.newborn_consumption(t);
        compare::Welfare w;
        double mass = 0, gaining = 0, losing = 0;
        // As the welfare of the newborns of a steady state: their cells
        // weighted by the masses every period seeds.
        for (int32_t ie = 1; ie <= ne; ++ie) {
            // Newborns sit at the first asset point and the first `il`, so only `ie` varies. The
            // baseline's masses serve for every period t.
            const double m = base.dist.mass(1, 1, ie, 1);
            w.total = w.total + v[ie] * m;
            if (m == 0) continue;
            w.consumption = w.consumption + c[ie] * m;
            mass = mass + m;
            // Each newborn cell is held against the baseline's cell of age 1 in the same state,
            // whatever the period of birth.
            const int side = verdict(v[ie], c[ie], 1, 1, ie, 1);
            if (side > 0) gaining = gaining + m;
            if (side < 0) losing = losing + m;
        }
        w.leisure = w.total - w.consumption;
        // Every born cohort is measured against the one baseline newborn, so gains can be compared
        // across periods of birth.
        out.born[std::size_t(t - 1)] = gain_of(t, s, baseline.newborn, w, mass, gaining, losing);
    }
}

} // namespace olgui
