// Sums over the cells of one period's distribution, gathered as it is
// swept: masses and mass-weighted quantities by age, state and grid
// point. The aggregation turns sdl, gx, gy, lage and lages into
// dispersions, shares and averages in place.
#pragma once

#include "model/sizes.hpp"
#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

struct Statistics {
    Array<double, 1> gk, gx, gy;         // (nk), (nl), (nk): masses on kgrid, xgrid, ygrid
    Array<double, 1> cage, kage;         // (nages): consumption and assets by age
    Array<double, 1> effage, lage, uage; // (nw): effective labour, hours, unemployed mass
    Array<double, 2> lages, mages;       // (nw, ne): hours and mass by age and state
    double welfare = 0;                  // of the newborns, their values weighted by mass
    double sdl = 0;                      // squared deviations of hours from lbar

    Statistics() = default;
    Statistics(int32_t nk, int32_t nl);

    // Every sum back to 0.
    void clear();

    static double bytes(int32_t nk, int32_t nl);
};

} // namespace olgui
