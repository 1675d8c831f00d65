/*
 * Sizes, zeroes and measures the sums gathered over one period's distribution.
 */
#include "model/statistics.hpp"

namespace olgui {

Statistics::Statistics(int32_t nk, int32_t nl)
    : gk({nk}), gx({nl}), gy({nk}), cage({nages}), kage({nages}), effage({nw}), lage({nw}),
      uage({nw}), lages({nw, ne}), mages({nw, ne}) {}

void Statistics::clear() {
    welfare = 0;
    sdl = 0;
    for (auto* a : {&gk, &gx, &gy, &cage, &kage, &effage, &lage, &uage}) a->fill(0);
    lages.fill(0);
    mages.fill(0);
}

double Statistics::bytes(int32_t nk, int32_t nl) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    // One term per group of equal-sized arrays, to be kept in step with the constructor: nk 2 and
    // nl 3 give 647 doubles.
    return (2 * k + l + 2.0 * nages + 3.0 * nw + 2.0 * nw * ne) * sizeof(double);
}

} // namespace olgui
