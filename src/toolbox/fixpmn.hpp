// Root of a function of one variable inside [bnd[0], bnd[1]]: Newton steps
// with a central-difference slope and step halving into the bounds.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace olgui {

struct FixpmnSettings {
    // f is pure, so its value at the accepted point serves as f(xc) of the
    // next step instead of being evaluated again.
    bool reuse_value = true;
    // Once an iterate repeats, the remaining steps run round a known cycle;
    // the final iterate is then read off the recorded path.
    bool skip_cycles = true;
};

// Scratch space for the recorded path of one search, one per task, and
// how the last search ended.
struct FixpmnPath {
    static constexpr int32_t capacity = 1000;
    std::array<double, capacity> x;
    int32_t steps = 0;  // Newton steps taken
    int32_t period = 0; // length of the cycle found, 0 if none
};

namespace fixpmn_detail {
inline constexpr double tolerance = double(0.001f);
inline constexpr double relative_step = double(0.01f);
inline constexpr int32_t limit = 1000;
} // namespace fixpmn_detail

// Searches from x0 and stores the root, or the last iterate when the
// tolerance is not met within the step limit, in x. A start outside the
// bounds or at 0 is moved to the midpoint first, and a step that is not a
// finite number ends the search at the current iterate, so every result
// lies inside the bounds.
template <class F>
void FIXPMN(double x0, const std::array<double, 2>& bnd, F&& f, double& x,
            const FixpmnSettings& settings = {}, FixpmnPath* path = nullptr) {
    using namespace fixpmn_detail;
    if (x0 < bnd[0] || x0 > bnd[1] || x0 == 0.0) x0 = (bnd[0] + bnd[1]) / 2;
    const double h = relative_step * std::abs(x0);
    double xc = x0;
    int32_t counter = 1;
    double crit = 1;
    double fx = 0;
    bool fx_known = false;
    const bool record = settings.skip_cycles && path != nullptr;
    if (record) {
        path->x[0] = xc;
        path->period = 0;
    }
    x = xc;
    while (crit > tolerance && counter < limit) {
        const double d = (f(xc + h) - f(xc - h)) / (2 * h);
        const double fc = (settings.reuse_value && fx_known) ? fx : f(xc);
        const double delta = -fc / d;
        if (!std::isfinite(delta)) {
            x = xc;
            return;
        }
        x = xc + delta;
        double lambda = 1;
        while (x < bnd[0] || x > bnd[1]) {
            lambda = 0.5 * lambda;
            x = xc + lambda * delta;
        }
        fx = f(x);
        fx_known = true;
        crit = std::abs(fx);
        xc = x;
        counter = counter + 1;
        if (record) {
            // path->x[i] is the iterate after i steps. The next iterate is a
            // function of the current one alone, so a repeat means a cycle.
            const int32_t steps = counter - 1;
            path->x[steps] = xc;
            if (crit > tolerance) {
                for (int32_t j = steps - 1; j >= 0; --j) {
                    if (path->x[j] == xc) {
                        const int32_t period = steps - j;
                        const int32_t last = limit - 1; // steps of a full search
                        x = path->x[j + (last - j) % period];
                        path->steps = steps;
                        path->period = period;
                        return;
                    }
                }
            }
            path->steps = steps;
        }
    }
}

} // namespace olgui
