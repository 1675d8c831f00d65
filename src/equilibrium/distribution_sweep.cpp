#include "equilibrium/distribution_sweep.hpp"

#include "equilibrium/cell_statistics.hpp"
#include "equilibrium/placement.hpp"
#include "household/continuous_choice.hpp"

#include <cstdint>
#include <vector>

namespace olgui {

namespace {

// The mass of cell (ia, il, ie) of age it with a continuous saving
// choice: its assets split between the two asset points around them
// (which keeps their mean), the benefit base and the state as on the grid.
void carry_continuous(const PeriodPolicies& m, double mass, Distribution& next, int32_t ia,
                      int32_t il, int32_t ie, int32_t it) {
    const Grids& g = m.grid;
    const HouseholdSolution& sol = m.sol;
    const bool fast = m.settings.fast_counts;
    const GridShare assets = place_assets(g, fast, sol.kn(ia, il, ie, it));
    auto add = [&](double p, int32_t i, int32_t je) {
        spread(assets, p, [&](int32_t ka, double q) { next.mass(ka, i, je, it + 1) += q; });
    };
    if (it >= nw) {
        add(mass, 1, ie); // into and through retirement the state stays as it is
    } else if (ie == 1) {
        for (int32_t je = 1; je <= ne; ++je) add(double(g.trans(ie, je)) * mass, il, je);
    } else {
        const double x = effective_labour(g, ie, it, sol.lopt(ia, il, ie, it));
        const GridShare share = place_on_xgrid(g, fast, x);
        for (int32_t je = 1; je <= ne; ++je)
            spread(share, double(g.trans(ie, je)) * mass,
                   [&](int32_t i, double q) { add(q, i, je); });
    }
}

} // namespace

void advance_distribution(const PeriodPolicies& m, const Distribution& now, Distribution& next,
                          Statistics& stats, Progress* progress) {
    const Grids& g = m.grid;
    const HouseholdSolution& sol = m.sol;
    const bool skip_empty = m.settings.skip_empty_cells;
    const bool fast = m.settings.fast_counts;
    const bool continuous = sol.continuous();
    // In the steady state `now` is `next`, filled age by age as the sweep
    // reaches it.
    next.mass.fill(0);
    stats.clear();
    next.mass(1, 1, 1, 1) = m.par.ur / nages;
    for (int32_t ie = 2; ie <= ne; ++ie) next.mass(1, 1, ie, 1) = (1 - m.par.ur) / nages / (ne - 1);
    newborn_welfare(sol, now, stats);

    // Most cells add nothing. They are found first, in the order the arrays
    // are stored in; the visits, in their own order, stride through memory.
    const int32_t nk = g.nk, nl = g.nl;
    std::vector<uint8_t> needed(std::size_t(nk) * nl * ne);
    auto at = [&](int32_t ia, int32_t il, int32_t ie) {
        return std::size_t(ia - 1) +
               std::size_t(nk) * (std::size_t(il - 1) + std::size_t(nl) * (ie - 1));
    };
    auto find_needed = [&](int32_t it) {
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ia = 1; ia <= nk; ++ia)
                    needed[at(ia, il, ie)] = !(skip_empty && adds_nothing(m, now, ia, il, ie, it));
    };

    // The order of the visits is the order of summation.
    for (int32_t it = 1; it <= nages - 1; ++it) {
        if (progress != nullptr) progress->reached(Phase::distribution, it);
        find_needed(it);
        for (int32_t ia = 1; ia <= nk; ++ia)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ie = 1; ie <= ne; ++ie) {
                    if (!needed[at(ia, il, ie)]) continue;
                    const double mass = now.mass(ia, il, ie, it);
                    cell_statistics(m, now, stats, ia, il, ie, it);
                    if (continuous) {
                        carry_continuous(m, mass, next, ia, il, ie, it);
                        continue;
                    }
                    const int32_t ja = sol.kopt(ia, il, ie, it);
                    if (it < nw) {
                        if (ie == 1) {
                            // The benefit base is kept through the spell.
                            for (int32_t je = 1; je <= ne; ++je)
                                next.mass(ja, il, je, it + 1) += double(g.trans(ie, je)) * mass;
                        } else {
                            const double x = effective_labour(g, ie, it, sol.lopt(ia, il, ie, it));
                            const GridShare share = place_on_xgrid(g, fast, x);
                            for (int32_t je = 1; je <= ne; ++je) {
                                const double p = double(g.trans(ie, je)) * mass;
                                spread(share, p, [&](int32_t i, double q) {
                                    next.mass(ja, i, je, it + 1) += q;
                                });
                            }
                        }
                    } else {
                        // Into and through retirement the state stays as it is.
                        next.mass(ja, 1, ie, it + 1) += mass;
                    }
                }
    }
    if (progress != nullptr) progress->reached(Phase::distribution, nages);
    find_needed(nages);
    for (int32_t ia = 1; ia <= nk; ++ia)
        for (int32_t il = 1; il <= nl; ++il)
            for (int32_t ie = 1; ie <= ne; ++ie)
                if (needed[at(ia, il, ie)]) cell_statistics(m, now, stats, ia, il, ie, nages);
}

} // namespace olgui
