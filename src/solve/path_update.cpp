#include "solve/path_update.hpp"

#include "inputs/scenario.hpp"

namespace olgui {

namespace {

std::vector<Guesses> damped_path(const std::vector<Guesses>& used,
                                 const std::vector<Aggregates>& implied, double weight) {
    std::vector<Guesses> next(used.size());
    for (std::size_t t = 0; t < used.size(); ++t)
        next[t] = damped_guesses(used[t], implied[t], weight);
    return next;
}

} // namespace

std::unique_ptr<PathUpdate> make_path_update(Update method, const Parameters& p,
                                             const PathUnknowns& unknowns) {
    if (method == Update::damped) return std::make_unique<DampedPath>(unknowns);
    return std::make_unique<AcceleratedPath>(p, unknowns);
}

std::vector<Guesses> DampedPath::next(const std::vector<Guesses>& used,
                                      const std::vector<Aggregates>& implied, const PathProgress&) {
    std::vector<Guesses> next = damped_path(used, implied, damp);
    unknowns_.hold_given(next);
    return next;
}

std::vector<Guesses> AcceleratedPath::next(const std::vector<Guesses>& used,
                                           const std::vector<Aggregates>& implied,
                                           const PathProgress& progress) {
    const bool settling = progress.since_best >= settle_after;
    std::vector<Guesses> next = damped_path(used, implied, settling ? settle_weight : damp);
    // Capital under given prices feeds nothing back: it takes the value it
    // implies at once. The hours of the employed, which feed back only into
    // their own dispersion, stay damped on the grid: once the path is
    // close, a few households' choices flip between neighbouring grid
    // points from one path iteration to the next, and the damped guess sits
    // between the two averages rather than at the last one. The continuous
    // choice has no such flips, and its hours take what they imply at once,
    // as in the steady state, instead of halving their gap an iteration.
    if (prices_given(p_.scen))
        for (std::size_t t = 0; t < used.size(); ++t) next[t].kbar = implied[t].knew;
    // The benefit the insurance budget sets settles with the rest.
    if (settling && spending_given(p_.scen))
        for (std::size_t t = 0; t < used.size(); ++t)
            next[t].wmin = settle_weight * used[t].wmin + (1 - settle_weight) * implied[t].wmin;
    unknowns_.hold_given(next);
    if (settling) return next;
    if (p_.assets == AssetChoice::continuous)
        for (std::size_t t = 0; t < used.size(); ++t) next[t].lbar = implied[t].lnew;
    anderson_.step(unknowns_.of(next, used, implied), progress.gap);
    return next;
}

} // namespace olgui
