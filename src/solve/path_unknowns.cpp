/*
 * Converts a path's guesses to one flat vector and back, and gathers the unknowns of an update
 * step. stack, unstack and slots walk the periods in order and, inside each, the list from
 * of_period, so one position means the same guess in all three. A change of order in one must be
 * made in the others.
 */
#include "solve/path_unknowns.hpp"

namespace olgui {

PathUnknowns::PathUnknowns(const Parameters& p, const Guesses& scale, double first_capital)
    : scale_(scale), first_capital_(first_capital), first_(feedbacks(p, true)),
      later_(feedbacks(p, false)) {}

void PathUnknowns::hold_given(std::vector<Guesses>& guesses) const {
    if (!guesses.empty()) guesses.front().kbar = first_capital_;
}

std::vector<Unknown> PathUnknowns::of(std::vector<Guesses>& next, const std::vector<Guesses>& used,
                                      const std::vector<Aggregates>& implied) const {
    std::vector<Unknown> u;
    for (std::size_t t = 0; t < used.size(); ++t)
        add_unknowns(u, of_period(t), next[t], used[t], implied[t], scale_);
    return u;
}

std::vector<double> PathUnknowns::stack(const std::vector<Guesses>& guesses) const {
    std::vector<double> x;
    for (std::size_t t = 0; t < guesses.size(); ++t)
        for (const FeedBack& f : of_period(t))
            x.push_back(guesses[t].*f.guess / unknown_scale(f, scale_));
    return x;
}

void PathUnknowns::unstack(const std::vector<double>& x, std::vector<Guesses>& guesses) const {
    // A vector shorter than the unknowns makes at() throw with earlier guesses already
    // overwritten; surplus entries are ignored.
    std::size_t i = 0;
    for (std::size_t t = 0; t < guesses.size(); ++t)
        for (const FeedBack& f : of_period(t))
            guesses[t].*f.guess = x.at(i++) * unknown_scale(f, scale_);
}

std::vector<PathUnknowns::Slot> PathUnknowns::slots(std::size_t periods) const {
    std::vector<Slot> out;
    for (std::size_t t = 0; t < periods; ++t)
        for (const FeedBack& f : of_period(t)) out.push_back({f, t, unknown_scale(f, scale_)});
    return out;
}

std::size_t PathUnknowns::count(std::size_t periods) const {
    // With 3 unknowns in period 1 and 4 later, 5 periods give 3 + 4 * 4 = 19; for zero periods,
    // periods - 1 would wrap round.
    return periods == 0 ? 0 : first_.size() + (periods - 1) * later_.size();
}

} // namespace olgui
