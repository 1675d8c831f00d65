// Who gains and who loses along a transition: the consumption-equivalent
// gain of every cohort alive at the reform, by its age then, and of every
// cohort born during the path, against the baseline's steady state, with
// the shares of its cells whose own gain lies beyond the precision of the
// solution.
#pragma once

#include "compare/welfare_gain.hpp"
#include "model/sizes.hpp"
#include "model/transition_result.hpp"
#include "solve/steady_state.hpp"
#include "solve/transition_path.hpp"

#include <array>

namespace olgui {

// The baseline's welfare of every cohort alive at the reform, its mass
// over the cells of its age weighted by the baseline's distribution, in
// parts; that of its newborns; and the parts of every cell's value.
struct BaselineCohorts {
    std::array<compare::Welfare, nages + 1> alive{}; // by age, [a]
    compare::Welfare newborn;
    Array<double, 4> consumption, masses; // C^B and M^B of every cell
};

BaselineCohorts baseline_cohorts(const SteadyState& base);

// The precision of the cells' gains of the path of `r`: the largest of the
// tolerance and the gaps the path and its two ends are left with.
double gain_precision(double tolerance, const TransitionResult& r, const SteadyState& before,
                      const SteadyState& after);

// The gains of the path iteration `path` has just made into out.alive
// and out.born; a cell gains or loses where its own gain is beyond
// `precision` (docs/model.md, "Gaining cells"), which goes to
// out.precision.
void cohort_gains(const BaselineCohorts& baseline, const SteadyState& base,
                  const TransitionPath& path, double precision, TransitionResult& out);

} // namespace olgui
