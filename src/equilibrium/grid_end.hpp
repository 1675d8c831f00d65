// How many households hold the largest asset grid point: there the choice
// of savings is cut off, and a share above a trace says kmax is too low.
#pragma once

#include "driver/model_state.hpp"

#include <cstdint>

namespace olgui {

struct GridEnd {
    double share = 0;      // of all households, on the last asset point
    int32_t peak_age = 0;  // the age where the share of that age is largest
    double peak_share = 0; // the share of that age
};

// From the distribution of the last iteration.
GridEnd grid_end(const ModelState& m);

// The peak share above which a run says so.
inline constexpr double grid_end_warning_share = 0.001;

} // namespace olgui
