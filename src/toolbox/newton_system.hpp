// Newton's method for a square nonlinear system whose variables must stay
// inside a box.
#pragma once

#include "toolbox/array.hpp"

#include <cstdint>
#include <functional>
#include <iostream>

namespace olgui {

// The system: stores the m function values at x into fx. The solver always
// calls it with m = n, x and fx of extent n. It must depend on x alone.
using SystemFunction =
    std::function<void(int32_t m, int32_t n, Vec<const double> x, Vec<double> fx)>;

// True when some x(i) lies below bnd(i, 1) or above bnd(i, 2); a value on a
// bound is inside. Throws std::invalid_argument when x is not of extent n
// or bnd not n x 2.
bool CHECKBOUNDS(int32_t n, Vec<const double> x, Mat<const double> bnd);

// How a search of FIXVMN_RESULT ended.
enum class FixvmnStatus {
    converged,  // the largest abs(f) is at most the tolerance
    limit,      // max_iterations was reached with the largest abs(f) above the tolerance
    not_finite, // a function value, the Jacobian or the step is not finite
    stuck,      // a step left every component where it was
    // The names before 0.2.
    iteration_limit [[deprecated("FixvmnStatus::limit")]] = limit,
    non_finite [[deprecated("FixvmnStatus::not_finite")]] = not_finite,
};

// The specified constants; the counter starts at 1 and the loop runs while
// it is below max_iterations, so a search makes at most max_iterations - 1
// steps (the start is the first iterate).
struct FixvmnOptions {
    double tolerance = double(1.0e-8f);
    int32_t max_iterations = 5000;
};

// The name before 0.2, with its field's.
struct [[deprecated("FixvmnOptions, whose iteration_limit is max_iterations")]] FixvmnLimits {
    double tolerance = double(1.0e-8f);
    int32_t iteration_limit = 5000;
    operator FixvmnOptions() const {
        return {tolerance, iteration_limit};
    }
};

struct FixvmnResult {
    FixvmnStatus status = FixvmnStatus::converged;
    int32_t steps = 0;   // Newton steps made
    double residual = 0; // the largest abs(f) at the x returned, NaN if any f is
};

// Searches a root of f from x0 inside the box bnd (n x 2: lower bounds in
// column 1, upper bounds in column 2) and stores it, or the last iterate,
// in x (x0 and x may be one array). A start outside the box is moved to
// its nearest point first. Every iterate lies in the box, but the
// difference quotients evaluate f up to sqrt(eps) * max(abs(x(j)), 1)
// beyond the upper bound of x(j). A search ends when the largest abs(f) is
// at most the tolerance, at the iteration limit, at a value that is not
// finite (x is then the point where it arose, or the iterate from which
// the step could not be formed) or when a step no longer moves the iterate.
// Writes nothing. Throws std::invalid_argument when n < 1, an extent does
// not match n, the bounds of some x(i) hold no number (a lower bound above
// the upper one, a bound that is not a number, a lower bound of +inf or an
// upper bound of -inf), the tolerance is negative or not a number, or the
// limit is below 2.
FixvmnResult FIXVMN_RESULT(int32_t n, Vec<const double> x0, Mat<const double> bnd,
                           const SystemFunction& f, Vec<double> x,
                           const FixvmnOptions& options = {});

// The same search with the specified constants, which carries on through
// steps that no longer move the iterate to the limit. Unless it converges,
// it writes two warning lines to out. Throws as FIXVMN_RESULT does.
void FIXVMN(int32_t n, Vec<const double> x0, Mat<const double> bnd, const SystemFunction& f,
            Vec<double> x, std::ostream& out = std::cout);

} // namespace olgui
