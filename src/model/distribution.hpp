// The mass of households in every cell (ia, il, ie, it) of one period.
#pragma once

#include "model/sizes.hpp"
#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

struct Distribution {
    Array<double, 4> mass;

    Distribution() = default;
    Distribution(int32_t nk, int32_t nl) : mass({nk, nl, ne, nages}) {}

    static double bytes(int32_t nk, int32_t nl) {
        const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
        return k * l * ne * nages * sizeof(double);
    }
};

} // namespace olgui
