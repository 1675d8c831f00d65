#include "driver/model_state.hpp"

#include "driver/convergence.hpp"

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

double ModelState::bytes_needed(int32_t nk, int32_t nl, int32_t nq, bool keeps_best) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    const double cells = k * l * ne * nages;
    const double household = cells * (3 * sizeof(double) + sizeof(float) + sizeof(int32_t));
    const double grids = k * (sizeof(float) + 5 * sizeof(double)) +
                         l * (sizeof(float) + 3 * sizeof(double)) + k * ne * nw * sizeof(int32_t);
    const double one = household + grids + fixed_bytes() + record_bytes(nq);
    return keeps_best ? 2 * one : one;
}

double ModelState::fixed_bytes() {
    // ef, prod, trans; cage, kage; effage, lage, uage; lages, mages.
    return double(nw + ne + ne * ne) * sizeof(float) + 2.0 * nages * sizeof(double) +
           3.0 * nw * sizeof(double) + 2.0 * nw * ne * sizeof(double);
}

double ModelState::record_bytes(int32_t nq) {
    // Per iteration: kq; the gaps of the convergence record (six doubles,
    // in a vector that may hold twice what it uses); the line of kq in the
    // report (some 20 bytes); and the eight per-iteration arrays of the
    // results document, each entry a value of its tree and its text. All
    // are held at once while the documents are written.
    constexpr double gaps = 2 * sizeof(IterationGaps), report_line = 24, document = 8 * 48.0;
    return double(nq > 0 ? nq : 0) * (sizeof(double) + gaps + report_line + document);
}

void ModelState::allocate() {
    // Arrays that can never fit are refused before the first one is filled:
    // filling them one by one would take all memory, and get the run killed,
    // before the last allocation failed.
    const double need = bytes_needed(nk, nl, nq, keeps_best);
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
