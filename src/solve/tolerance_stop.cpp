/*
 * Judges each iteration by fixed precedence: convergence first, then the limit, then a cycle, then
 * a stall; the bests are updated before any verdict.
 */
#include "solve/tolerance_stop.hpp"

#include "model/convergence.hpp"

#include <algorithm>
#include <cstddef>

namespace olgui {

std::optional<RunEnd> ToleranceStop::after(int32_t q, double gap,
                                           const std::vector<double>& record) {
    if (gap < best_gap_) {
        best_gap_ = gap;
        best_q_ = q;
    }
    if (gap < (1 - progress_) * progress_gap_) {
        progress_gap_ = gap;
        progress_q_ = q;
    }
    if (gap < tolerance_) return RunEnd::converged;
    const auto from = record.begin() + std::min<std::ptrdiff_t>(fresh_from_, record.size());
    const int32_t period = cycle_period(std::vector<double>(from, record.end()));
    if (q >= max_iterations_) return RunEnd::limit;
    // Counts from the later of last progress and last resumption: with both at most 12 and stall_
    // 30, q = 42 stalls, while a period of 3 ends it at 18.
    const int32_t since = q - std::max(progress_q_, fresh_from_);
    if (period > 0 && since >= 2 * period) return RunEnd::cycling;
    if (since >= stall_) return RunEnd::stalled;
    return std::nullopt;
}

} // namespace olgui
