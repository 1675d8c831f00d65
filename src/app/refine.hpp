// compare --refine: whether a gain holds on finer grids. Both economies are
// solved again from the inputs their results documents hold, at twice nk
// and nl, to a tolerance, and compared there.
#pragma once

#include "compare/comparison.hpp"

#include <cstdint>
#include <ostream>

namespace olgui {

// Solves base and reform again at twice their grids, each with the update
// and start its document records, to the smaller of their tolerances; says
// on `err` what it solves. Throws InputError when a document does not
// hold every input, so that the economy cannot be solved again.
compare::Refined refine(const compare::Economy& base, const compare::Economy& reform,
                        int32_t threads, std::ostream& err);

} // namespace olgui
