#include "solve/tolerance_stop.hpp"

#include "model/convergence.hpp"

namespace olgui {

std::optional<RunEnd> ToleranceStop::after(int32_t q, double gap,
                                           const std::vector<double>& record) {
    if (gap < best_gap_) {
        best_gap_ = gap;
        best_q_ = q;
    }
    if (gap < tolerance_) return RunEnd::converged;
    const int32_t period = cycle_period(record);
    if (q >= max_iterations_) return RunEnd::limit;
    if (period > 0 && q - best_q_ >= 2 * period) return RunEnd::cycling;
    if (q - best_q_ >= stall_) return RunEnd::stalled;
    return std::nullopt;
}

} // namespace olgui
