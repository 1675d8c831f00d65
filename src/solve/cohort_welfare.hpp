// Who gains and who loses along a transition: the consumption-equivalent
// gain of every cohort alive at the reform, by its age then, and of every
// cohort born during the path, against the baseline's steady state.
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
// parts; and that of its newborns.
struct BaselineCohorts {
    std::array<compare::Welfare, nages + 1> alive{}; // by age, [a]
    compare::Welfare newborn;
};

// The parts of the baseline's value of every cell: its consumption part and
// its discounted mass, (nk, nl, ne, nages).
struct BaselineCells {
    Array<double, 4> consumption, discounted_mass;
};

BaselineCells baseline_cells(const SteadyState& base);
BaselineCohorts baseline_cohorts(const SteadyState& base, const BaselineCells& cells);

// The gains of the path iteration `path` has just made into out.alive
// and out.born.
void cohort_gains(const BaselineCohorts& baseline, const SteadyState& base,
                  const TransitionPath& path, TransitionResult& out);

} // namespace olgui
