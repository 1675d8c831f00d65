// Root of a function of one variable inside [bnd[0], bnd[1]]: Newton steps
// with a central-difference slope and step halving into the bounds. The
// search and its shortcuts are in fixpmn_search.hpp.
#pragma once

#include "toolbox/fixpmn_settings.hpp"

#include <array>
#include <concepts>
#include <cstdint>

namespace olgui {

namespace fixpmn_detail {

// The counter starts at 1 and the loop runs while it is below the limit, so
// a search makes at most iteration_limit - 1 Newton steps.
inline constexpr int32_t iteration_limit = 1000;
inline constexpr double tolerance = double(0.001f);    // on abs(f)
inline constexpr double relative_step = double(0.01f); // h = relative_step * abs(x0)
inline constexpr double halving = 0.5;

} // namespace fixpmn_detail

// Scratch space for the recorded path of one search, one per task, and
// how the last search ended.
struct FixpmnPath {
    static constexpr int32_t capacity = 1000;
    std::array<double, capacity> x; // x[0] the start, x[k] the iterate of step k
    int32_t steps = 0;              // Newton steps taken (or skipped over)
    int32_t period = 0;             // length of the cycle found, 0 if none
    bool exhausted = false;         // ran, or would have run, to the step limit
    int32_t evaluations = 0;        // of f
    int32_t flat_checks = 0;        // of f's constancy
};
static_assert(FixpmnPath::capacity >= fixpmn_detail::iteration_limit,
              "the path holds the start and the iterate of every step the limit allows");

// A function that can tell whether it takes one value on all of [lo, hi].
template <class F>
concept FlatAware = requires(const F& f, double a, double b, double& v) {
    { f.constant_on(a, b, v) } -> std::same_as<bool>;
};

// A function whose evaluations at several points can be shared out among
// threads, and that knows whether there is anyone to share them with.
template <class F>
concept Shareable = requires(const F& f, const double* x, double* v, int32_t n) {
    { f.share_work() } -> std::same_as<bool>;
    f.evaluate_together(x, v, n);
};

// How a search ended.
enum class FixpmnStatus {
    converged, // abs(f) at the root is at most the tolerance
    limit,     // the iteration limit was reached (or a cycle showed it would be) above it
    no_step,   // a Newton step was not a finite number: the search stayed where it was
    undefined, // f is not a number at the last iterate, which ends the search
    // The name before 0.2.
    iteration_limit [[deprecated("FixpmnStatus::limit")]] = limit,
};

struct FixpmnResult {
    double root = 0; // the root, or the last iterate
    FixpmnStatus status = FixpmnStatus::converged;
    int32_t steps = 0;       // Newton steps of the search, those a shortcut passed over included
    int32_t evaluations = 0; // of f, as the shortcuts left them
};

// Searches from x0 and stores the root, or the last iterate when the
// tolerance is not met within the step limit, in x. A start outside the
// bounds or at 0 is moved to the midpoint first, and a step that is not a
// finite number ends the search at the current iterate, so every result
// lies inside the bounds. The shortcuts need a path to record iterates in.
template <class F>
void FIXPMN(double x0, const std::array<double, 2>& bnd, F&& f, double& x,
            const FixpmnSettings& settings = {}, FixpmnPath* path = nullptr);

// The same search, with how it ended.
template <class F>
FixpmnResult FIXPMN_RESULT(double x0, const std::array<double, 2>& bnd, F&& f,
                           const FixpmnSettings& settings = {});

} // namespace olgui

#include "toolbox/fixpmn_search.hpp"
