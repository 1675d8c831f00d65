#include "driver/accelerated_update.hpp"

#include "driver/model_state.hpp"
#include "toolbox/scenario.hpp"

#include <cmath>

namespace olgui {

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
std::vector<Guess> free_guesses(ModelState& m, const Guesses& used) {
    std::vector<Guess> g;
    if (!prices_given(m.scen)) g.push_back({&m.kbar, used.kbar, m.knew, true});
    g.push_back({&m.nbar, used.nbar, m.nnew, true});
    g.push_back({&m.tau, used.tau, m.taunew, false});
    if (spending_given(m.scen)) g.push_back({&m.wmin, used.wmin, m.wmin, false});
    return g;
}

} // namespace

void AcceleratedUpdate::operator()(ModelState& m, const Guesses& used, double gap) {
    // What feeds nothing back takes the value it implies at once.
    m.lbar = m.lnew;
    if (prices_given(m.scen)) m.kbar = m.knew;

    const std::vector<Guess> guesses = free_guesses(m, used);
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
    std::vector<double> next = anderson_.step(x, gx);
    last_accelerated_ = false;
    if (!anderson_.extrapolated()) return; // the damped step
    for (std::size_t i = 0; i < guesses.size(); ++i) {
        next[i] *= scale_[i];
        if (!std::isfinite(next[i]) || (guesses[i].positive && !(next[i] > 0))) {
            anderson_.restart();
            return; // the damped guesses stay
        }
    }
    for (std::size_t i = 0; i < guesses.size(); ++i) *guesses[i].next = next[i];
    last_accelerated_ = true;
}

} // namespace olgui
