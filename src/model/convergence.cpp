/*
 * Measures how far an iteration's results lie from the guesses it used, and judges a run by the
 * record of those gaps. measure_gaps fills one IterationGaps; largest_part picks the part that
 * decides it, and the size, the name and the message text all come from that one choice, so they
 * agree. best_iteration and converged_at compare the sizes, while cycle_period looks for
 * repetition in a plain series of values.
 */
#include "model/convergence.hpp"

#include "inputs/scenario.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace olgui {

namespace {

// The parts of the gap with their names, the wmin part only where it is a guess.
std::vector<std::pair<const char*, double>> parts(const IterationGaps& g) {
    std::vector<std::pair<const char*, double>> p = {{"knew/kbar - 1", g.capital},
                                                     {"nnew/nbar - 1", g.labour},
                                                     {"lnew/lbar - 1", g.hours},
                                                     {"taunew - tau", g.tau}};
    if (!std::isnan(g.wmin)) p.emplace_back("the change of wmin", g.wmin);
    return p;
}

// The part that decides the gap: the first undefined one, else the largest.
std::pair<const char*, double> largest_part(const IterationGaps& g) {
    const auto p = parts(g);
    std::pair<const char*, double> best = p.front();
    for (const auto& part : p) {
        // Returned at once because a NaN loses every comparison below and would otherwise be
        // passed over.
        if (std::isnan(part.second)) return part;
        // Compared by size but kept with its sign; on a tie the earlier part stays.
        if (std::abs(part.second) > std::abs(best.second)) best = part;
    }
    return best;
}

} // namespace

double IterationGaps::largest() const {
    const double v = largest_part(*this).second;
    return std::isnan(v) ? v : std::abs(v);
}

const char* IterationGaps::largest_name() const {
    return largest_part(*this).first;
}

IterationGaps measure_gaps(const Guesses& used, const PeriodPrices& prices, const Aggregates& agg,
                           const Parameters& p) {
    IterationGaps g;
    // Capital, labour and hours are relative gaps, tau and wmin plain differences: kbar = 2 with
    // knew = 2.1 gives 0.05, while tau from 0.20 to 0.21 gives 0.01. One tolerance is applied to
    // both kinds.
    g.capital = agg.knew / used.kbar - 1;
    g.labour = agg.nnew / used.nbar - 1;
    g.hours = agg.lnew / used.lbar - 1;
    g.tau = agg.taunew - used.tau;
    g.wmin = spending_given(p.scen) ? agg.wmin - used.wmin : std::nan("");
    // Investment in a stationary state replaces what wears out.
    g.goods_market = (prices.y - agg.cagg - p.del * used.kbar) / prices.y;
    return g;
}

int32_t best_iteration(const ConvergenceRecord& c) {
    int32_t best = 0;
    double best_gap = std::numeric_limits<double>::infinity();
    // A NaN gap fails the comparison and is skipped, and the strict "<" keeps the earliest of
    // equal gaps.
    for (int32_t q = 1; q <= c.iterations_run(); ++q)
        if (const double gap = c.gaps[std::size_t(q - 1)].largest(); gap < best_gap) {
            best_gap = gap;
            best = q;
        }
    return best;
}

bool ConvergenceRecord::converged_at(int32_t q) const {
    if (q < 1 || q > iterations_run()) return false;
    // An undefined gap compares false, so it never counts as converged.
    return gaps[static_cast<std::size_t>(q - 1)].largest() < tolerance;
}

int32_t cycle_period(const std::vector<double>& record) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(record.size());
    // Counts back from the end: at(0) is the latest value.
    auto at = [&](std::ptrdiff_t back) { return record[static_cast<std::size_t>(n - 1 - back)]; };
    for (int32_t p = 2; p <= 8; ++p) {
        // Comparing one period with the one before takes 2p values, and a longer period would need
        // still more.
        if (n < 2 * p) break;
        double lo = at(0), hi = at(0), level = 0, mismatch = 0;
        for (int32_t i = 0; i < p; ++i) {
            lo = std::min(lo, at(i));
            hi = std::max(hi, at(i));
            level = std::max(level, std::abs(at(i)));
            mismatch = std::max(mismatch, std::abs(at(i) - at(i + p)));
        }
        // A record that has settled, up to rounding, does not cycle; one
        // that still moves repeats when the values one period apart are
        // much closer than the values within a period.
        const double spread = hi - lo;
        // For 1, 2, 1, 2 and p = 2 the spread is 1 and the mismatch 0, so the period is 2. A
        // steady climb 1, 2, 3, 4 has spread 1 but mismatch 2 and is no cycle. The first test is
        // relative to the largest absolute value, and being strict it also rejects a constant
        // record, whose spread is 0.
        if (spread > 1e-12 * level && mismatch <= 0.1 * spread) return p;
    }
    return 0;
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
    case RunEnd::floor:
        return "floor";
    case RunEnd::stalled:
        break;
    }
    return "stalled";
}

std::string gap_text(double gap) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1e", gap);
    return buf;
}

std::string largest_gap_text(const IterationGaps& g) {
    const auto [name, value] = largest_part(g);
    return std::string(name) + " = " + gap_text(value);
}

} // namespace olgui
