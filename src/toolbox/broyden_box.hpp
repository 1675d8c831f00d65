// A root of a square system whose unknowns must stay inside a box, for a
// function that is costly and rough at small scales: Newton steps with a
// Jacobian of forward differences over steps the caller chooses (large
// enough to stand above the roughness), updated by Broyden's rule after
// every step at least as long as those, and taken afresh when a step
// fails to lower the residual.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace olgui {

// The values of the system at one point, and whether they may end the
// search when within the tolerance (false: known only roughly).
struct SystemValue {
    std::vector<double> f;
    bool may_end = true;
};

using RoughSystem = std::function<SystemValue(const std::vector<double>& x)>;

struct BroydenOptions {
    std::vector<double> lower, upper; // the box; a point on a bound is inside
    std::vector<double> steps;        // the difference step of each unknown, > 0
    double tolerance = 1e-8;          // the search ends when max abs(f_i) is at most this
    int32_t max_evaluations = 100;    // of f, the start's included
};

// The name before 0.2.
using BroydenSettings [[deprecated("BroydenOptions")]] = BroydenOptions;

enum class BroydenStatus {
    converged,  // max abs(f_i) <= tolerance at a point whose values may end the search
    limit,      // the next step would need more evaluations than are left
    bound,      // the step leads out of the box where an unknown already sits on its bound
    stalled,    // a step shorter than the difference steps, from a fresh Jacobian, did not help
    singular,   // the Jacobian has no inverse: some direction moves nothing
    not_finite, // f was not finite at the start or in a difference
    // The name before 0.2.
    evaluation_limit [[deprecated("BroydenStatus::limit")]] = limit,
};

struct BroydenResult {
    BroydenStatus status = BroydenStatus::limit;
    std::vector<double> x, f;     // the last point accepted: each lowered the sum of squares of f
    double residual = 0;          // max abs(f_i) there
    std::vector<int> pinned;      // with status bound: -1 lower, +1 upper bound binds, else 0
    std::vector<double> jacobian; // the last one, row by row: d f_i / d x_j at (i * n + j)
    std::vector<double> differenced; // the last one formed by differences alone, row by row
    int32_t evaluations = 0;
    int32_t differences = 0; // Jacobians formed by differences
    int32_t updates = 0;     // Broyden updates of them
};

// Searches from x0 (moved into the box first). f is called only at points
// of the box, except that a difference step goes backwards where forwards
// would leave it. Throws std::invalid_argument when x0 is empty, a vector
// of the options is of another size, a bound is not finite or the lower
// one above the upper, a step is not positive, the tolerance is negative or
// not a number, or max_evaluations < 1.
BroydenResult broyden_root(const RoughSystem& f, const std::vector<double>& x0,
                           const BroydenOptions& options);

} // namespace olgui
