#include "solve/tolerance_stop.hpp"

#include "model/convergence.hpp"

#include <algorithm>
#include <cstddef>

namespace olgui {

std::optional<RunEnd> ToleranceStop::after(int32_t q, double gap,
                                           const std::vector<double>& capital) {
    if (gap < best_gap_) {
        best_gap_ = gap;
        best_q_ = q;
    }
    if (gap < (1 - least_progress) * progress_gap_) {
        progress_gap_ = gap;
        progress_q_ = q;
    }
    if (gap < tolerance_) return RunEnd::converged;
    const auto from = capital.begin() + std::min<std::ptrdiff_t>(fresh_from_, capital.size());
    const int32_t period = cycle_period(std::vector<double>(from, capital.end()));
    if (q >= max_iterations_) return RunEnd::limit;
    const int32_t since = q - std::max(progress_q_, fresh_from_);
    if (period > 0 && since >= 2 * period) return RunEnd::cycling;
    if (since >= stall_iterations) return RunEnd::stalled;
    return std::nullopt;
}

const char* end_name(RunEnd end) {
    switch (end) {
    case RunEnd::count_done:
        return "count_done";
    case RunEnd::converged:
        return "converged";
    case RunEnd::limit:
        return "limit";
    case RunEnd::cycling:
        return "cycling";
    case RunEnd::stalled:
        return "stalled";
    }
    return "unknown";
}

} // namespace olgui
