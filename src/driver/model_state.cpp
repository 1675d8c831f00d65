#include "driver/model_state.hpp"

#include <cstdint>
#include <limits>
#include <new>
#include <sys/sysinfo.h>

namespace olgui {

namespace {

// The machine's RAM and swap together; infinite when it cannot be told.
double memory_of_machine() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return std::numeric_limits<double>::infinity();
    return (double(info.totalram) + double(info.totalswap)) * double(info.mem_unit);
}

} // namespace

double ModelState::bytes_needed(int32_t nk, int32_t nl) {
    const double cells = double(nk > 0 ? nk : 0) * double(nl > 0 ? nl : 0) * ne * nages;
    const double household = cells * (3 * sizeof(double) + sizeof(float) + sizeof(int32_t));
    const double others = double(nk > 0 ? nk : 0) * (sizeof(float) + 5 * sizeof(double)) +
                          double(nl > 0 ? nl : 0) * (sizeof(float) + 3 * sizeof(double)) +
                          double(nk > 0 ? nk : 0) * ne * nw * sizeof(int32_t);
    return household + others;
}

void ModelState::allocate() {
    // Arrays that can never fit are refused before the first one is filled:
    // filling them one by one would take all memory, and get the run killed,
    // before the last allocation failed.
    const double need = bytes_needed(nk, nl);
    if (need > double(PTRDIFF_MAX) || need > memory_of_machine()) throw std::bad_alloc();
    kgrid.resize({nk});
    xgrid.resize({nl});
    ygrid.resize({nk});
    ef.resize({nw});
    prod.resize({ne});
    trans.resize({ne, ne});

    v.resize({nk, nl, ne, nages});
    copt.resize({nk, nl, ne, nages});
    kopt.resize({nk, nl, ne, nages});
    lopt.resize({nk, nl, ne, nages});
    dist.resize({nk, nl, ne, nages});
    search_cost.resize({nk, ne, nw});

    gk.resize({nk});
    gx.resize({nl});
    gy.resize({nk});
    cage.resize({nages});
    kage.resize({nages});
    effage.resize({nw});
    lage.resize({nw});
    uage.resize({nw});
    lages.resize({nw, ne});
    mages.resize({nw, ne});

    kgrid2.resize({nk});
    xgrid2.resize({nl});
    gk2.resize({nk});
    gx2.resize({nl});

    kq.resize({nq});
}

} // namespace olgui
