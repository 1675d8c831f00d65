// How a run looks for its fixed point: where the guesses start, how they
// move from one iteration to the next, and when the run stops. The
// results record it, since on some grids the model has more than one
// fixed point and which one a run finds depends on these.
#pragma once

#include "model/prices.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace olgui {

// How the guesses move from one iteration to the next.
enum class Update { damped, anderson };

inline const char* update_name(Update u) {
    return u == Update::anderson ? "anderson" : "damped";
}

struct SolveMethod {
    Update update = Update::damped;
    std::optional<double> tolerance; // --tol; none: an exact count of iterations
    int32_t iterations = 0;          // the count, or with a tolerance the most allowed
    Guesses start;                   // the guesses of the first iteration
    std::string start_document;      // the results document they came from; empty: none
};

} // namespace olgui
