// The household cell under evaluation. Each task that solves cells owns
// one, so independent cells can be solved at the same time.
#pragma once

#include <cstdint>

namespace olgui {

struct Cell {
    int32_t ia = 0; // asset grid point
    int32_t il = 0; // effective-labour grid point
    int32_t ie = 0; // state
    int32_t it = 0; // age
    int32_t ja = 0; // candidate next-period asset grid point
    double k = 0;   // kgrid(ia)
    double kn = 0;  // kgrid(ja)
    // The authority's transfer to the cell this period (0 but along a
    // compensated path), received beside gtr.
    double transfer = 0;
};

} // namespace olgui
