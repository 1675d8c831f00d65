#include "solve/path_iterations.hpp"

#include "solve/tolerance_stop.hpp"
#include "toolbox/number_text.hpp"

#include <cmath>
#include <utility>

namespace olgui {

namespace {

void require_usable(const std::vector<Guesses>& guesses, int32_t iteration) {
    for (std::size_t t = 0; t < guesses.size(); ++t) {
        const Guesses& g = guesses[t];
        for (const auto& [name, value] : {std::pair{"kbar", g.kbar}, {"nbar", g.nbar}})
            if (!(value > 0) || !std::isfinite(value))
                throw RunStopped("path stopped after iteration " + std::to_string(iteration) +
                                 ": " + name + " of period " + std::to_string(t + 1) + " = " +
                                 shortest_text(value) + " is not a positive number");
    }
}

} // namespace

double path_gap(const TransitionResult& result, std::string& decided_by) {
    double gap = 0;
    for (std::size_t t = 0; t < result.path.size(); ++t) {
        const IterationGaps& gaps = result.path[t].gaps;
        const double g = gaps.largest();
        if (std::isnan(g) || g > gap) {
            gap = g;
            decided_by = std::string(gaps.largest_name()) + " of period " + std::to_string(t + 1);
        }
        if (std::isnan(g)) return g;
    }
    return gap;
}

void iterate_path(PathMap& map, PathUpdate& update, std::vector<Guesses> guesses,
                  const SolveOptions& options, std::chrono::steady_clock::time_point start,
                  TransitionResult& result, const std::function<void()>& told) {
    TransitionRecord& record = result.record;
    // Any new low of the path's gap counts as progress.
    ToleranceStop stop(*options.tolerance, options.max_iterations, path_stall_iterations, 0);
    BestResults<TransitionResult> best;
    FloorWatch floor;
    for (int32_t p = 1;; ++p) {
        require_usable(guesses, p - 1);
        map.evaluate(guesses, result);
        std::string decided_by;
        double gap = path_gap(result, decided_by);
        if (std::isnan(gap))
            throw RunStopped("path stopped in iteration " + std::to_string(p) + ": " + decided_by +
                             " is not a number");
        map.complete(result);
        // The update solves the path's own equations: the map's part moves
        // in advance() by rules of its own.
        const double path_part = gap;
        std::string own_part;
        if (const double own = map.own_gap(own_part); std::isnan(own) || own > gap) {
            if (std::isnan(own))
                throw RunStopped("path stopped in iteration " + std::to_string(p) + ": the " +
                                 own_part + " is not a number");
            gap = own;
            decided_by = own_part;
        }
        record.gaps.push_back(gap);
        record.decided_by.push_back(decided_by);
        record.seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        record.reported = p;
        // The gaps of the path iterations show a cycle of the path.
        record.end = stop.after(p, gap, record.gaps);
        // Households whose grid choices flip hold the gap where it is: no
        // update passes them.
        if (!record.end && floor.after(map.floor_of(result), gap)) {
            record.end = RunEnd::floor;
            record.floor = floor.words();
        }
        best.after(stop, p, record.end, result);
        // A path that ends on an earlier iteration is told so once, with
        // that iteration's path: no document says it has ended while it
        // holds another.
        if (record.end && best.earlier(stop, p)) {
            const TransitionRecord all = record;
            result = best.take();
            record = all;
            record.reported = stop.best();
        }
        if (told) told();
        if (record.end) return;
        if (map.advance()) update.map_moved();
        std::vector<Aggregates> implied(result.path.size());
        for (std::size_t t = 0; t < implied.size(); ++t) implied[t] = result.path[t].agg;
        guesses = update.next(guesses, implied, {path_part, p - stop.best()});
    }
}

} // namespace olgui
