/*
 * Works out the guesses of the next iteration from those the last one used and the aggregates they
 * implied. GuessUpdate::next either returns the damped step or goes through accelerated, which
 * starts from the damped values and hands the guesses that feed back to GuardedAnderson as
 * pointers into them. The Anderson history, the last gap and the first guesses are kept from call
 * to call, so the calls must come in the order of the iterations.
 */
#include "solve/update.hpp"

#include "inputs/scenario.hpp"

#include <cmath>

namespace olgui {

Guesses damped_guesses(const Guesses& used, const Aggregates& agg, double weight) {
    // `weight` is the share kept of the old value: with 0.75, a kbar of 4 that implied 8 moves to
    // 5.
    Guesses g;
    g.kbar = weight * used.kbar + (1 - weight) * agg.knew;
    g.nbar = weight * used.nbar + (1 - weight) * agg.nnew;
    g.lbar = weight * used.lbar + (1 - weight) * agg.lnew;
    g.tau = weight * used.tau + (1 - weight) * agg.taunew;
    g.wmin = agg.wmin;
    return g;
}

std::vector<FeedBack> feedbacks(const Parameters& p, bool capital_given) {
    std::vector<FeedBack> f;
    if (!capital_given && !prices_given(p.scen))
        f.push_back({&Guesses::kbar, &Aggregates::knew, true, true});
    f.push_back({&Guesses::nbar, &Aggregates::nnew, true, true});
    f.push_back({&Guesses::tau, &Aggregates::taunew, false, false});
    if (spending_given(p.scen)) f.push_back({&Guesses::wmin, &Aggregates::wmin, false, false});
    return f;
}

std::vector<FeedBack> followers(const Parameters& p) {
    std::vector<FeedBack> f;
    if (prices_given(p.scen)) f.push_back({&Guesses::kbar, &Aggregates::knew, true, true});
    f.push_back({&Guesses::lbar, &Aggregates::lnew, true, true});
    return f;
}

double unknown_scale(const FeedBack& f, const Guesses& scale) {
    return f.relative ? std::abs(scale.*f.guess) : 1;
}

// Each unknown keeps the address of its field in `next`, so `next` must stay where it is until the
// step has been written through them.
void add_unknowns(std::vector<Unknown>& out, const std::vector<FeedBack>& which, Guesses& next,
                  const Guesses& used, const Aggregates& implied, const Guesses& scale) {
    for (const FeedBack& f : which)
        out.push_back({&(next.*f.guess), used.*f.guess, implied.*f.implied, unknown_scale(f, scale),
                       f.positive});
}

Guesses GuessUpdate::next(const Parameters& p, const Guesses& used, const Aggregates& agg,
                          double gap) {
    if (method_ == Update::damped) return damped_guesses(used, agg);
    return accelerated(p, used, agg, gap);
}

void GuardedAnderson::step(const std::vector<Unknown>& unknowns, double gap) {
    std::vector<double> x, gx;
    for (const Unknown& u : unknowns) {
        x.push_back(u.used / u.scale);
        gx.push_back(u.implied / u.scale);
    }
    // The negated comparison also catches an equal or undefined gap. A gap of 0.02 after an
    // accelerated step from 0.01 drops the history before this step is computed.
    if (last_accelerated_ && !(gap < last_gap_)) anderson_.restart();
    last_gap_ = gap;
    std::vector<double> step = anderson_.step(x, gx);
    last_accelerated_ = false;
    if (!anderson_.extrapolated()) return; // the damped step
    // Back from scaled units to the guesses' own. All are checked before any is written, so a
    // refused step never leaves accelerated and damped values mixed.
    for (std::size_t i = 0; i < unknowns.size(); ++i) {
        step[i] *= unknowns[i].scale;
        if (!std::isfinite(step[i]) || (unknowns[i].positive && !(step[i] > 0))) {
            anderson_.restart();
            return; // the damped guesses stay
        }
    }
    for (std::size_t i = 0; i < unknowns.size(); ++i) *unknowns[i].next = step[i];
    last_accelerated_ = true;
}

Guesses GuessUpdate::accelerated(const Parameters& p, const Guesses& used, const Aggregates& agg,
                                 double gap) {
    Guesses next = damped_guesses(used, agg);
    // What feeds nothing back takes the value it implies at once.
    next.lbar = agg.lnew;
    if (prices_given(p.scen)) next.kbar = agg.knew;
    // Capital and labour relative to their values of the first iteration.
    if (!first_) first_ = used;
    std::vector<Unknown> unknowns;
    // The scale stays that of the first accelerated iteration, so steps remembered from different
    // iterations are in the same units.
    add_unknowns(unknowns, feedbacks(p, false), next, used, agg, *first_);
    anderson_.step(unknowns, gap);
    return next;
}

} // namespace olgui
