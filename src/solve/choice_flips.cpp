/*
 * Finds cells whose saving choice reverses between successive solves, measures how much capital
 * and hours their mass moves, and decides when those moves hold the gap up. Choices are kept
 * before a solve and compared with the solution after it; two successive lists of changes then
 * give the reversals. Those are weighted by the period's distribution, put into words and scaled
 * by the guesses. FloorWatch holds the only state that lasts across iterations, so it has to be
 * fed once per iteration, in order.
 */
#include "solve/choice_flips.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace olgui {

void ChoicesBefore::keep(const HouseholdSolution& s) {
    kopt = s.kopt;
    // Resizing only on a change of extents lets repeated calls for one grid reuse the storage.
    if (lopt.extents() != s.lopt.extents()) lopt.resize(s.lopt.extents());
    const std::ptrdiff_t n = s.lopt.size();
    for (std::ptrdiff_t i = 0; i < n; ++i) lopt.data()[i] = float(s.lopt.data()[i]);
}

// Walks the grid of `after` and reads `before` at the same indices, so both must have the same
// extents.
PeriodChanges changes_since(const ChoicesBefore& before, const HouseholdSolution& after) {
    PeriodChanges out;
    const int32_t nk = after.nk(), nl = after.nl();
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= nl; ++il)
                for (int32_t ia = 1; ia <= nk; ++ia) {
                    const int32_t from = before.kopt(ia, il, ie, it),
                                  to = after.kopt(ia, il, ie, it);
                    if (from == to) continue;
                    // The test comes before the push, so exactly 4096 changes are still kept and
                    // the next one empties the list. `many` then tells that empty list from a
                    // solve in which nothing moved.
                    if (out.cells.size() == most_changes) {
                        out.cells.clear();
                        out.many = true;
                        return out;
                    }
                    // The old hours come back from single precision, so even unchanged hours can
                    // differ here by a rounding error.
                    out.cells.push_back({ia, il, ie, it, from, to,
                                         double(before.lopt(ia, il, ie, it)),
                                         after.lopt(ia, il, ie, it)});
                }
    return out;
}

std::vector<ChoiceChange> flipping(const PeriodChanges& before, const PeriodChanges& now) {
    std::vector<ChoiceChange> out;
    if (before.many || now.many) return out;
    // The map points into `before.cells`, which must stay unchanged while it is in use.
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, const ChoiceChange*> left;
    for (const ChoiceChange& c : before.cells) left[{c.ia, c.il, c.ie, c.it}] = &c;
    for (const ChoiceChange& c : now.cells) {
        const auto found = left.find({c.ia, c.il, c.ie, c.it});
        if (found == left.end()) continue;
        const ChoiceChange& b = *found->second;
        // A move from 8 to 9 followed by one from 9 to 8 counts. From 8 to 9 and then 9 to 7 does
        // not, since it is no return, nor does 8 to 10 and back, which is two points wide.
        if (c.to == b.from && c.from == b.to && std::abs(c.to - c.from) == 1) out.push_back(c);
    }
    return out;
}

// Takes the cells by value because it filters and sorts them before moving them into the result.
FlipJump jump_of(const Grids& g, const Distribution& d, std::vector<ChoiceChange> cells) {
    FlipJump j;
    // A cell nobody lives in moves nothing.
    std::erase_if(cells,
                  [&](const ChoiceChange& c) { return !(d.mass(c.ia, c.il, c.ie, c.it) > 0); });
    for (const ChoiceChange& c : cells) {
        const double m = d.mass(c.ia, c.il, c.ie, c.it);
        // The moves are signed, so flips in opposite directions offset each other. A mass of 0.01
        // going from assets 2.0 to 2.5 adds 0.005.
        j.capital += m * (double(g.kgrid(c.to)) - double(g.kgrid(c.from)));
        // The same ages and states as in the employed mass summed below, so that hours over
        // employed is a true average.
        if (c.it <= nw && c.ie > 1) j.hours += m * (c.hours_to - c.hours_from);
    }
    // With no cell left the sum is skipped and `employed` stays 0, which hours_moved reads as no
    // move.
    if (!cells.empty())
        for (int32_t it = 1; it <= nw; ++it)
            for (int32_t ie = 2; ie <= ne; ++ie)
                for (int32_t il = 1; il <= g.nl; ++il)
                    for (int32_t ia = 1; ia <= g.nk; ++ia) j.employed += d.mass(ia, il, ie, it);
    // The heaviest first, for the words.
    std::stable_sort(cells.begin(), cells.end(), [&](const ChoiceChange& a, const ChoiceChange& b) {
        // Equal masses keep their scan order, so the words come out the same from run to run.
        return d.mass(a.ia, a.il, a.ie, a.it) > d.mass(b.ia, b.il, b.ie, b.it);
    });
    j.cells = std::move(cells);
    return j;
}

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1e", v);
    return buf;
}

// "age 19 at points 8 and 9 (11 cells)", the heaviest first, at most three.
std::string cells_text(const FlipJump& j, const std::string& where) {
    // A vector, not a map, keeps the groups in order of first appearance, which puts the group of
    // the heaviest cell first.
    std::vector<std::pair<std::tuple<int32_t, int32_t, int32_t>, int32_t>> groups;
    for (const ChoiceChange& c : j.cells) {
        // Ordering the two points puts 8 to 9 and 9 to 8 into one group.
        const std::tuple<int32_t, int32_t, int32_t> key{c.it, std::min(c.from, c.to),
                                                        std::max(c.from, c.to)};
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == key; });
        if (found == groups.end())
            groups.push_back({key, 1});
        else
            ++found->second;
    }
    std::string text;
    const std::size_t shown = std::min<std::size_t>(groups.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& [key, count] = groups[i];
        text += (i > 0 ? "; " : "") + std::string("age ") + std::to_string(std::get<0>(key)) +
                " at points " + std::to_string(std::get<1>(key)) + " and " +
                std::to_string(std::get<2>(key));
        if (count > 1) text += " (" + std::to_string(count) + " cells)";
    }
    if (groups.size() > shown) text += "; ...";
    return (where.empty() ? "" : where + ": ") + text;
}

// A part that is zero or not a number is left out, and with neither part the sentence ends without
// this clause.
std::string moves_text(double capital, double hours) {
    std::string text;
    if (capital > 0) text = "capital by " + number(capital);
    if (hours > 0)
        text += (text.empty() ? "" : " and ") + std::string("the hours of the employed by ") +
                number(hours);
    return text.empty() ? "" : ", which moves " + text;
}

std::optional<FlipsSeen> seen(std::size_t n, const std::string& which, double capital,
                              double hours) {
    if (n == 0) return std::nullopt;
    return FlipsSeen{
        std::to_string(n) +
            (n == 1 ? " household's saving choice goes" : " households' saving choices go") +
            " back and forth between neighbouring asset points (" + which + ")" +
            moves_text(capital, hours),
        std::max(capital, hours)};
}

// The average change of hours per unit of employed mass, relative to `lbar`: hours of -0.002 over
// a mass of 0.5 with `lbar` 0.4 give 0.01.
double hours_moved(const Guesses& used, const FlipJump& j) {
    return j.employed > 0 ? std::abs(j.hours) / j.employed / used.lbar : 0.0;
}

} // namespace

std::optional<FlipsSeen> flips_seen(const Guesses& used, const FlipJump& before,
                                    const FlipJump& period, const std::string& before_where,
                                    const std::string& period_where) {
    std::string which;
    if (!before.cells.empty()) which = cells_text(before, before_where);
    if (!period.cells.empty())
        which += (which.empty() ? "" : "; ") + cells_text(period, period_where);
    // The capital the period holds comes of the choices of the one before.
    return seen(before.cells.size() + period.cells.size(), which,
                std::abs(before.capital) / used.kbar, hours_moved(used, period));
}

std::optional<FlipsSeen> flips_seen(const Guesses& used, const FlipJump& flips) {
    return seen(flips.cells.size(), cells_text(flips, ""), std::abs(flips.capital) / used.kbar,
                hours_moved(used, flips));
}

bool FloorWatch::after(const std::optional<FlipsSeen>& flips, double gap) {
    gaps_.push_back(gap);
    flips_.push_back(flips);
    const std::size_t k = std::size_t(floor_iterations);
    // Keeps the flips of the last four iterations, the same ones whose gaps go into `within`
    // below.
    if (flips_.size() > k) flips_.erase(flips_.begin());
    const std::size_t n = gaps_.size();
    // At least one gap must lie before the window, so the earliest possible answer of true is at
    // the fifth iteration.
    if (n <= k) return false;
    // fmin passes over a gap that is not a number.
    double before = gaps_[0], within = gaps_[n - k];
    for (std::size_t i = 1; i < n - k; ++i) before = std::fmin(before, gaps_[i]);
    for (std::size_t i = n - k + 1; i < n; ++i) within = std::fmin(within, gaps_[i]);
    // With an earlier best of 1e-3, a recent best of 6e-4 goes on to the flips, while 4e-4 is
    // still progress and returns false. Written as a negation, it also returns false when either
    // side is not a number.
    if (!(within >= before / 2)) return false;
    const double smallest = std::fmin(before, within);
    // Searches from the latest iteration back, so the words describe the most recent flips that
    // are large enough.
    for (auto f = flips_.rbegin(); f != flips_.rend(); ++f)
        if (*f && (*f)->moves >= smallest / 2) {
            words_ = (*f)->words;
            return true;
        }
    return false;
}

} // namespace olgui
