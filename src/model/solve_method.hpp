// How a run looks for its fixed point: where the guesses start, how they
// move from one iteration to the next, and when the run stops. The
// results record it, since on some grids the model has more than one
// fixed point and which one a run finds depends on these.
#pragma once

#include "inputs/asset_choice.hpp"
#include "model/prices.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace olgui {

// How the guesses move from one iteration to the next. Newton's method
// moves a transition's path only.
enum class Update { damped, anderson, newton };

inline const char* update_name(Update u) {
    switch (u) {
    case Update::anderson:
        return "anderson";
    case Update::newton:
        return "newton";
    case Update::damped:
        break;
    }
    return "damped";
}

// The update a name names; damped for any other name.
inline Update update_named(std::string_view name) {
    if (name == "anderson") return Update::anderson;
    if (name == "newton") return Update::newton;
    return Update::damped;
}

// The update of a transition's path when none is named: Newton's steps
// where the households' choices have a derivative (the continuous choice;
// on the README's reform 4 path iterations to 1e-8 where Anderson's take
// 10), Anderson's on the grid, where the flips of the choices stop Newton's
// steps at a higher floor than Anderson's (2.5e-5 against 7.4e-6 there).
inline Update path_update_named(std::string_view name, AssetChoice assets) {
    if (name.empty()) return assets == AssetChoice::continuous ? Update::newton : Update::anderson;
    return update_named(name);
}

// The update of a transition's two steady states when its path moves by
// `path`: Newton's steps need a Jacobian of the path, which a steady state
// has not; Anderson's update stands in for them.
inline Update steady_state_update(Update path) {
    return path == Update::newton ? Update::anderson : path;
}

struct SolveMethod {
    Update update = Update::damped;
    std::optional<double> tolerance; // --tol; none: an exact count of iterations
    int32_t iterations = 0;          // the count, or with a tolerance the most allowed
    Guesses start;                   // the guesses of the first iteration
    std::string start_document;      // the results document they came from; empty: none
};

} // namespace olgui
