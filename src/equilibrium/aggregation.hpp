#pragma once

#include "driver/model_state.hpp"

namespace olgui {

// Turns the sums of the distribution into aggregates and profiles, records
// kq(q), settles the unemployment insurance, and moves kbar, nbar, lbar and
// tau halfway towards their new values.
void aggregate(ModelState& m);

} // namespace olgui
