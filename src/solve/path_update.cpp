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

    // What feeds nothing back takes the value it implies at once.
    for (std::size_t t = 0; t < used.size(); ++t) {
        next[t].lbar = implied[t].lnew;
        if (prices_given(p.scen) && t > 0) next[t].kbar = implied[t].knew;
    }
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
