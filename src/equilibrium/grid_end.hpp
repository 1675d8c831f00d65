#pragma once

#include "model/aggregates.hpp"
#include "model/distribution.hpp"

namespace olgui {

// The households on the last asset point of the distribution `d`.
GridEnd grid_end(const Distribution& d);

// The peak share above which a run says so.
inline constexpr double grid_end_warning_share = 0.001;

} // namespace olgui
