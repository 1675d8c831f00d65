// A root of one equation inside a bracket whose ends have values of
// opposite sign, by Brent's method: inverse quadratic and secant steps
// where they land well inside, bisection where they do not, so no
// evaluation ever leaves the bracket and the bracket always holds a change
// of sign. For functions that are costly, and may be known only roughly.
#pragma once

#include <cstdint>
#include <functional>

namespace olgui {

// One value of the function, and whether it may end the search when it is
// within the tolerance: false for a value that is known only roughly,
// which then guides the search but never ends it.
struct RootValue {
    double f = 0;
    bool may_end = true;
};

struct BracketOptions {
    double f_tolerance = 0;        // the search ends at a value with abs(f) at most this
    double x_tolerance = 0;        // ... or when the bracket is at most this wide
    int32_t max_evaluations = 100; // of f, by the search (the ends not counted)
};

// The name before 0.2.
using BracketLimits [[deprecated("BracketOptions")]] = BracketOptions;

enum class BracketStatus {
    converged,      // abs(f(x)) <= f_tolerance at an x whose value may end the search
    closed,         // the bracket is no wider than x_tolerance: the sign changes across it
    limit,          // max_evaluations ran out
    no_sign_change, // the ends' values have the same sign (or one is not a number)
    not_finite,     // f was not finite inside: x is where
    // The names before 0.2.
    evaluation_limit [[deprecated("BracketStatus::limit")]] = limit,
    not_a_number [[deprecated("BracketStatus::not_finite")]] = not_finite,
};

struct BracketResult {
    BracketStatus status = BracketStatus::no_sign_change;
    double x = 0, f = 0;           // the end of the last bracket with the smaller abs(f)
    double other = 0, f_other = 0; // its other end: the root lies between x and other
    int32_t evaluations = 0;       // made by the search
};

// Searches a root of f in [a, b], whose ends' values fa and fb the caller
// has (an end that meets the tolerance is the caller's to take). f is
// evaluated only strictly inside the bracket of the moment. Throws
// std::invalid_argument when a or b is not finite, a == b, a tolerance is
// negative or not a number, or max_evaluations < 0.
BracketResult brent_root(const std::function<RootValue(double)>& f, double a, RootValue fa,
                         double b, RootValue fb, const BracketOptions& options);

} // namespace olgui
