#include "solve/path_update.hpp"

#include "inputs/scenario.hpp"

#include <cmath>
#include <cstddef>

namespace olgui {

namespace {

// The guesses that feed the next path iteration, period by period, as in
// the steady state; the first period's capital is given.
std::vector<AcceleratedGuess> free_guesses(const Parameters& p, std::vector<Guesses>& next,
                                           const std::vector<Guesses>& used,
                                           const std::vector<Aggregates>& implied,
                                           const Guesses& scale) {
    std::vector<AcceleratedGuess> g;
    for (std::size_t t = 0; t < used.size(); ++t) {
        if (t > 0 && !prices_given(p.scen))
            g.push_back({&next[t].kbar, used[t].kbar, implied[t].knew, scale.kbar, true});
        g.push_back({&next[t].nbar, used[t].nbar, implied[t].nnew, scale.nbar, true});
        g.push_back({&next[t].tau, used[t].tau, implied[t].taunew, 1, false});
        if (spending_given(p.scen))
            g.push_back({&next[t].wmin, used[t].wmin, implied[t].wmin, 1, false});
    }
    return g;
}

} // namespace

std::vector<Guesses> PathUpdate::next(const Parameters& p, const std::vector<Guesses>& used,
                                      const std::vector<Aggregates>& implied, double gap) {
    std::vector<Guesses> next(used.size());
    for (std::size_t t = 0; t < used.size(); ++t) next[t] = damped_guesses(used[t], implied[t]);
    if (!next.empty()) next[0].kbar = used[0].kbar;
    if (method_ == Update::damped) return next;
    if (gap < best_gap_) {
        best_gap_ = gap;
        since_best_ = 0;
    } else {
        ++since_best_;
    }
    if (since_best_ >= settle_after) {
        const double w = settle_weight;
        for (std::size_t t = 0; t < used.size(); ++t) {
            Guesses& g = next[t];
            const Guesses& u = used[t];
            const Aggregates& a = implied[t];
            if (t > 0) g.kbar = w * u.kbar + (1 - w) * a.knew;
            g.nbar = w * u.nbar + (1 - w) * a.nnew;
            g.lbar = w * u.lbar + (1 - w) * a.lnew;
            g.tau = w * u.tau + (1 - w) * a.taunew;
            g.wmin = spending_given(p.scen) ? w * u.wmin + (1 - w) * a.wmin : a.wmin;
        }
        return next;
    }

    // Capital under given prices feeds nothing back: it takes the value it
    // implies at once. The hours of the employed, which feed back only into
    // their own dispersion, stay damped on the grid: once the path is
    // close, a few households' choices flip between neighbouring grid
    // points from one path iteration to the next, and the damped guess sits
    // between the two averages rather than at the last one. The continuous
    // choice has no such flips, and its hours take what they imply at once,
    // as in the steady state, instead of halving their gap an iteration.
    for (std::size_t t = 1; t < used.size(); ++t)
        if (prices_given(p.scen)) next[t].kbar = implied[t].knew;
    if (p.assets == AssetChoice::continuous)
        for (std::size_t t = 0; t < used.size(); ++t) next[t].lbar = implied[t].lnew;
    anderson_.step(free_guesses(p, next, used, implied, scale_), gap);
    return next;
}

} // namespace olgui
