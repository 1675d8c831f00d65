// The lump sums a redistribution authority pays the households in one
// period, beside the transfer everyone receives: to every cell (the
// households alive at a reform, in its first period) and by age (the
// cohorts born since, each the same amount in all its cells). None in any
// other solve.
#pragma once

#include "model/sizes.hpp"
#include "toolbox/array.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olgui {

struct PeriodTransfers {
    const Array<double, 4>* by_cell = nullptr; // (nk, nl, ne, nages), or none
    std::array<double, nages + 1> by_age{};    // [a], [0] unused

    double at(int32_t ia, int32_t il, int32_t ie, int32_t it) const {
        const double cell = by_cell != nullptr ? (*by_cell)(ia, il, ie, it) : 0;
        return cell + by_age[std::size_t(it)];
    }
};

// What the authority does along a path of T periods: the transfers of
// period 1 to the cells alive at the reform, those of every period of
// life to the cohorts born in periods 1..T, and the debt it owes at the
// start of every period.
struct PathAuthority {
    const Array<double, 4>* alive = nullptr; // (nk, nl, ne, nages), age 1 unused
    std::vector<double> born;                // b_t at t - 1, t = 1 .. T
    std::vector<double> debt;                // D_t at t - 1, t = 1 .. T + 1

    // The transfers of period t: by cell in period 1, and to every age a
    // born during the path the transfer of its cohort, b_{t - a + 1}.
    PeriodTransfers period(int32_t t) const {
        PeriodTransfers p;
        if (t == 1) p.by_cell = alive;
        for (int32_t a = 1; a <= nages && a <= t; ++a)
            p.by_age[std::size_t(a)] = born[std::size_t(t - a)];
        return p;
    }
};

// The authority of a stationary economy (the long run of a compensated
// path): the transfer every household receives every period, and the
// debt it owes, which the households hold among their assets.
struct StationaryAuthority {
    double transfer = 0;
    double debt = 0;

    bool acts() const { return transfer != 0 || debt != 0; }
    // Its transfers as one period's: the same at every age.
    PeriodTransfers period_transfers() const {
        PeriodTransfers t;
        for (int32_t a = 1; a <= nages; ++a) t.by_age[std::size_t(a)] = transfer;
        return t;
    }
};

} // namespace olgui
