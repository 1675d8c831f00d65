/*
 * Builds the mass of households over assets, benefit base, employment state and age in one forward
 * sweep, gathering statistics in the same pass. Newborns are seeded at age 1; each age then adds
 * its cells to the accumulators and pushes their mass along kopt, trans and the hours in lopt into
 * the next age. The policies must therefore be in the state before the call.
 */
#include "equilibrium/distribution.hpp"

#include "equilibrium/placement.hpp"
#include "equilibrium/statistics.hpp"
#include "toolbox/console_line.hpp"

#include <cstdint>
#include <vector>

namespace olgui {

void compute_distribution(ModelState& m, Console& console) {
    constexpr int32_t ne = ModelState::ne, nw = ModelState::nw, nages = ModelState::nages;
    const bool skip_empty = m.settings.skip_empty_cells;
    m.dist.fill(0);
    reset_statistics(m);
    // The newborns' mass sums to 1 / nages: with ur = 0.1 and ne = 5, state 1 takes 0.1 / nages
    // and each of the other four 0.225 / nages.
    m.dist(1, 1, 1, 1) = m.ur / nages;
    for (int32_t ie = 2; ie <= ne; ++ie) m.dist(1, 1, ie, 1) = (1 - m.ur) / nages / (ne - 1);
    newborn_welfare(m);

    // Most cells add nothing. They are found first, in the order the arrays
    // are stored in; the visits, in their own order, stride through memory.
    const int32_t nk = m.nk, nl = m.nl;
    std::vector<uint8_t> needed(std::size_t(nk) * nl * ne);
    auto at = [&](int32_t ia, int32_t il, int32_t ie) {
        return std::size_t(ia - 1) +
               std::size_t(nk) * (std::size_t(il - 1) + std::size_t(nl) * (ie - 1));
    };
    auto find_needed = [&](int32_t it) {
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ia = 1; ia <= nk; ++ia)
                    needed[at(ia, il, ie)] = !(skip_empty && adds_nothing(m, ia, il, ie, it));
    };

    // The order of the visits is the order of summation.
    for (int32_t it = 1; it <= nages - 1; ++it) {
        console.stage(Phase::distribution, m.q, it);
        console.line(console_line("distribution in period: ", it));
        // Flags are taken only now, when the age below has put all its mass here; earlier, a cell
        // still to be filled could be skipped and its mass lost.
        find_needed(it);
        for (int32_t ia = 1; ia <= nk; ++ia)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ie = 1; ie <= ne; ++ie) {
                    if (!needed[at(ia, il, ie)]) continue;
                    const double mass = m.dist(ia, il, ie, it);
                    cell_statistics(m, ia, il, ie, it);
                    const int32_t ja = m.kopt(ia, il, ie, it);
                    // At it = nw the mass already takes the retirement branch, where il collapses
                    // to 1.
                    if (it < nw) {
                        if (ie == 1) {
                            // The benefit base is kept through the spell.
                            for (int32_t je = 1; je <= ne; ++je)
                                m.dist(ja, il, je, it + 1) += double(m.trans(ie, je)) * mass;
                        } else {
                            const double x = effective_labour(m, ie, it, m.lopt(ia, il, ie, it));
                            // With hi = 4 and om = 0.25, a quarter of p lands on point 4 and the
                            // rest on point 3.
                            const GridShare g = place_on_xgrid(m, x);
                            for (int32_t je = 1; je <= ne; ++je) {
                                const double p = double(m.trans(ie, je)) * mass;
                                spread(g, p, [&](int32_t i, double q) {
                                    m.dist(ja, i, je, it + 1) += q;
                                });
                            }
                        }
                    } else {
                        // Into and through retirement the state stays as it is.
                        m.dist(ja, 1, ie, it + 1) += mass;
                    }
                }
    }
    console.stage(Phase::distribution, m.q, nages);
    console.line(console_line("distribution in period: ", nages));
    // No age follows the last one, so its cells only enter the statistics.
    find_needed(nages);
    for (int32_t ia = 1; ia <= nk; ++ia)
        for (int32_t il = 1; il <= nl; ++il)
            for (int32_t ie = 1; ie <= ne; ++ie)
                if (needed[at(ia, il, ie)]) cell_statistics(m, ia, il, ie, nages);
}

} // namespace olgui
