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

void GuardedAnderson::step(const std::vector<AcceleratedGuess>& guesses, double gap) {
    std::vector<double> x, gx;
    for (const AcceleratedGuess& g : guesses) {
        x.push_back(g.used / g.scale);
        gx.push_back(g.implied / g.scale);
    }
    if (last_accelerated_ && !(gap < last_gap_)) anderson_.restart();
    last_gap_ = gap;
    std::vector<double> step = anderson_.step(x, gx);
    last_accelerated_ = false;
    if (!anderson_.extrapolated()) return; // the damped step
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        step[i] *= guesses[i].scale;
        if (!std::isfinite(step[i]) || (guesses[i].positive && !(step[i] > 0))) {
            anderson_.restart();
            return; // the damped guesses stay
        }
    }
    for (std::size_t i = 0; i < guesses.size(); ++i) *guesses[i].next = step[i];
    last_accelerated_ = true;
}

namespace {

// The guesses that feed the next iteration: capital through the prices
// (unless they are fixed), labour through prices, pensions and the tax
// base, the tax rate, and wmin where the insurance budget sets it. lbar
// feeds no step of the next iteration (only the dispersion of hours and
// the gap), nor does capital under fixed prices (only the report and the
// goods market), so neither is part of the map. Capital and labour are
// measured relative to `scale` (their values of the first iteration), the
// rates as they are, as the gap measures them.
std::vector<AcceleratedGuess> free_guesses(const Parameters& p, Guesses& next, const Guesses& used,
                                           const Aggregates& agg, const Guesses& scale) {
    std::vector<AcceleratedGuess> g;
    if (!prices_given(p.scen))
        g.push_back({&next.kbar, used.kbar, agg.knew, std::abs(scale.kbar), true});
    g.push_back({&next.nbar, used.nbar, agg.nnew, std::abs(scale.nbar), true});
    g.push_back({&next.tau, used.tau, agg.taunew, 1, false});
    if (spending_given(p.scen)) g.push_back({&next.wmin, used.wmin, agg.wmin, 1, false});
    return g;
}

} // namespace

Guesses GuessUpdate::accelerated(const Parameters& p, const Guesses& used, const Aggregates& agg,
                                 double gap) {
    Guesses next = damped_guesses(used, agg);
    // What feeds nothing back takes the value it implies at once.
    next.lbar = agg.lnew;
    if (prices_given(p.scen)) next.kbar = agg.knew;
    if (!first_) first_ = used;
    anderson_.step(free_guesses(p, next, used, agg, *first_), gap);
    return next;
}

} // namespace olgui
