// What a worker's candidate leaves to consume and where its effective
// labour falls at the next age: one definition for the workers' search and
// for the values walked along their recorded choices.
#pragma once

#include "household/benefit.hpp"
#include "household/foc.hpp"
#include "household/period_problem.hpp"
#include "toolbox/grid_split.hpp"

#include <cstdint>

namespace olgui {

struct WorkerBudget {
    double c;  // consumption now
    double xn; // effective labour at the next age
};

// Assets k now and kn next, the authority's transfer now, hours l; terms
// are those of an employed state (unused for the unemployed, who keep the
// benefit base xgrid(il)).
inline WorkerBudget worker_budget(const PeriodProblem& m, const FocAgeTerms& terms, bool employed,
                                  int32_t il, double k, double transfer, double kn, double l) {
    const PeriodPrices& pr = m.price;
    if (!employed)
        return {(1 + pr.r) * k + pr.gtr + transfer + pr.wmin +
                    earnings_related_benefit(m.par, m.grid, pr, il) - kn,
                m.grid.xgrid(il)};
    // pay is (1 - tau) * w * prod(ie) * ef(it), pe is prod(ie) * ef(it)
    return {(1 + pr.r) * k + pr.gtr + transfer + terms.pay * l - kn, terms.pe * l};
}

// Next-age effective labour xn on xgrid, split between two points even
// at the ends: at xn = 0 all weight falls on point 1, and beyond the last
// point om exceeds 1. This is how the workers' programme weighs the values
// of the next age: the hours condition and the distribution put an x at an
// end on the end point alone, which here would change the values there.
constexpr GridEnds next_labour_ends{true, EndRule::split, EndRule::split};

} // namespace olgui
