#include "solve/update.hpp"

#include "inputs/scenario.hpp"
#include "model/sizes.hpp"

#include <cmath>

namespace olgui {

Guesses damped_guesses(const Guesses& used, const Aggregates& agg) {
    Guesses g;
    g.kbar = damp * used.kbar + (1 - damp) * agg.knew;
    g.nbar = damp * used.nbar + (1 - damp) * agg.nnew;
    g.lbar = damp * used.lbar + (1 - damp) * agg.lnew;
    g.tau = damp * used.tau + (1 - damp) * agg.taunew;
    g.wmin = agg.wmin;
    return g;
}

Guesses GuessUpdate::next(const Parameters& p, const Guesses& used, const Aggregates& agg,
                          double gap) {
    if (method_ == Update::damped) return damped_guesses(used, agg);
    return accelerated(p, used, agg, gap);
}

namespace {

struct Guess {
    double* next;   // the damped value on entry, the value to use on return
    double used;    // what the iteration used
    double implied; // what the iteration found for it
    bool positive;  // must stay above 0
};

// The guesses that feed the next iteration: capital through the prices
// (unless they are fixed), labour through prices, pensions and the tax
// base, the tax rate, and wmin where the insurance budget sets it. lbar
// feeds no step of the next iteration (only the dispersion of hours and
// the gap), nor does capital under fixed prices (only the report and the
// goods market), so neither is part of the map.
std::vector<Guess> free_guesses(const Parameters& p, Guesses& next, const Guesses& used,
                                const Aggregates& agg) {
    std::vector<Guess> g;
    if (!prices_given(p.scen)) g.push_back({&next.kbar, used.kbar, agg.knew, true});
    g.push_back({&next.nbar, used.nbar, agg.nnew, true});
    g.push_back({&next.tau, used.tau, agg.taunew, false});
    if (spending_given(p.scen)) g.push_back({&next.wmin, used.wmin, agg.wmin, false});
    return g;
}

} // namespace

Guesses GuessUpdate::accelerated(const Parameters& p, const Guesses& used, const Aggregates& agg,
                                 double gap) {
    Guesses next = damped_guesses(used, agg);
    // What feeds nothing back takes the value it implies at once.
    next.lbar = agg.lnew;
    if (prices_given(p.scen)) next.kbar = agg.knew;

    const std::vector<Guess> guesses = free_guesses(p, next, used, agg);
    // Capital and labour relative to the values of the first iteration,
    // the rates as they are, as the gap measures them.
    if (scale_.empty())
        for (const Guess& g : guesses) scale_.push_back(g.positive ? std::abs(g.used) : 1);
    std::vector<double> x, gx;
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        x.push_back(guesses[i].used / scale_[i]);
        gx.push_back(guesses[i].implied / scale_[i]);
    }

    // An accelerated step that did not lower the gap is not built upon:
    // the damped step from where it led, and a fresh start from there.
    if (last_accelerated_ && !(gap < last_gap_)) anderson_.restart();
    last_gap_ = gap;
    std::vector<double> step = anderson_.step(x, gx);
    last_accelerated_ = false;
    if (!anderson_.extrapolated()) return next; // the damped step
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        step[i] *= scale_[i];
        if (!std::isfinite(step[i]) || (guesses[i].positive && !(step[i] > 0))) {
            anderson_.restart();
            return next; // the damped guesses stay
        }
    }
    for (std::size_t i = 0; i < guesses.size(); ++i) *guesses[i].next = step[i];
    last_accelerated_ = true;
    return next;
}

} // namespace olgui
