#include "model/memory.hpp"

#include "model/convergence.hpp"
#include "model/distribution.hpp"
#include "model/household_solution.hpp"
#include "model/iteration_result.hpp"
#include "model/statistics.hpp"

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

double grid_bytes(int32_t nk, int32_t nl) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    // kgrid, xgrid; ygrid; the double copies of kgrid, xgrid and their masses.
    return k * (sizeof(float) + 3 * sizeof(double)) + l * (sizeof(float) + 2 * sizeof(double)) +
           double(nw + ne + ne * ne) * sizeof(float);
}

double record_bytes(int32_t nq) {
    // Per iteration: its capital; the gaps of the convergence record (six
    // doubles, in a vector that may hold twice what it uses); the line of
    // kq in the report (some 20 bytes); and the eight per-iteration arrays
    // of the results document, each entry a value of its tree and its
    // text. All are held at once while the documents are written.
    constexpr double gaps = 2 * sizeof(IterationGaps), report_line = 24, document = 8 * 48.0;
    return double(nq > 0 ? nq : 0) * (2 * sizeof(double) + gaps + report_line + document);
}

double steady_state_bytes(int32_t nk, int32_t nl, int32_t nq, bool keeps_best, AssetChoice assets) {
    const double one_result = Statistics::bytes(nk, nl) + sizeof(IterationResult);
    return HouseholdSolution::bytes(nk, nl, assets) + Distribution::bytes(nk, nl) +
           grid_bytes(nk, nl) + one_result + record_bytes(nq) + (keeps_best ? one_result : 0);
}

void check_memory(double bytes) {
    if (bytes > double(PTRDIFF_MAX) || bytes > memory_of_machine()) throw std::bad_alloc();
}

} // namespace olgui
