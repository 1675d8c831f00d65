#include "solve/path_update.hpp"

#include "inputs/scenario.hpp"

#include <cmath>
#include <cstddef>

namespace olgui {

namespace {

struct Guess {
    double* next;   // the damped value on entry, the value to use on return
    double used;    // what the path iteration used
    double implied; // what it found for it
    double scale;
    bool positive; // must stay above 0
};

// The guesses that feed the next path iteration, period by period, as in
// the steady state; the first period's capital is given.
std::vector<Guess> free_guesses(const Parameters& p, std::vector<Guesses>& next,
                                const std::vector<Guesses>& used,
                                const std::vector<Aggregates>& implied, const Guesses& scale) {
    std::vector<Guess> g;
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
    // their own dispersion, stay damped: once the path is close, a few
    // households' choices flip between neighbouring grid points from one
    // path iteration to the next, and the damped guess sits between the two
    // averages rather than at the last one.
    for (std::size_t t = 1; t < used.size(); ++t)
        if (prices_given(p.scen)) next[t].kbar = implied[t].knew;
    const std::vector<Guess> guesses = free_guesses(p, next, used, implied, scale_);
    std::vector<double> x, gx;
    for (const Guess& g : guesses) {
        x.push_back(g.used / g.scale);
        gx.push_back(g.implied / g.scale);
    }
    // An accelerated step that did not lower the gap is not built upon.
    if (last_accelerated_ && !(gap < last_gap_)) anderson_.restart();
    last_gap_ = gap;
    std::vector<double> step = anderson_.step(x, gx);
    last_accelerated_ = false;
    if (!anderson_.extrapolated()) return next; // the damped step
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        step[i] *= guesses[i].scale;
        if (!std::isfinite(step[i]) || (guesses[i].positive && !(step[i] > 0))) {
            anderson_.restart();
            return next;
        }
    }
    for (std::size_t i = 0; i < guesses.size(); ++i) *guesses[i].next = step[i];
    last_accelerated_ = true;
    return next;
}

} // namespace olgui
