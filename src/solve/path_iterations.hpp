// The path iterations of a transition, on the steady state's parts: the
// path evaluated at its guesses, its gap, the stop rule and the best
// iteration of a solve to a tolerance, and the next guesses from the
// update of the path. What the path is evaluated by is the caller's, so
// that the loop can be driven by the model or by a toy map.
#pragma once

#include "model/prices.hpp"
#include "model/transition_result.hpp"
#include "solve/choice_flips.hpp"
#include "solve/path_update.hpp"
#include "solve/steady_state.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace olgui {

// A path that has not met its tolerance ends once its gap has not reached
// a new low for this many path iterations: at the floor that the discrete
// choices of the grid leave, the gap only wanders.
constexpr int32_t path_stall_iterations = 15;

// What the path iterations evaluate.
class PathMap {
  public:
    // Every period of result.path at `guesses` (period t at t - 1): the
    // guesses used, the prices, what its distribution implies and the gaps
    // between the two.
    virtual void evaluate(const std::vector<Guesses>& guesses, TransitionResult& result) = 0;
    // Once the path's gap is a number: the rest of what the iteration
    // gives (the cohorts' gains).
    virtual void complete(TransitionResult& /*result*/) {}
    // After complete: a gap of the map's own beside the periods' (that of
    // a compensation), with what decides it, part of the path's gap; 0
    // for none.
    virtual double own_gap(std::string& /*decided_by*/) const { return 0; }
    // Before the next path iteration, once the path goes on: what the map
    // moves of its own between path iterations (the transfers); whether it
    // moved, so that the next path iteration is of another map.
    virtual bool advance() { return false; }
    // The households of the path iteration just made whose grid choices
    // flip, where the path's gap is decided; nothing without any.
    virtual std::optional<FlipsSeen> floor_of(const TransitionResult& /*result*/) {
        return std::nullopt;
    }

  protected:
    ~PathMap() = default;
};

// Path iterations from `guesses` until the path's gap is below the
// options' tolerance (which must be set), at most their max_iterations, or
// until the stop rule ends them, each followed by `told`. Where the path
// ends on an earlier, better iteration, `result` holds that iteration's
// path and cohorts with the record of all when the last is told. The
// record's seconds count from `start`. Throws RunStopped when the guesses or the
// gap become undefined.
void iterate_path(PathMap& map, PathUpdate& update, std::vector<Guesses> guesses,
                  const SolveOptions& options, std::chrono::steady_clock::time_point start,
                  TransitionResult& result, const std::function<void()>& told);

// The largest gap of the periods of `result.path`, NaN when one is
// undefined, with the part and the period that decide it.
double path_gap(const TransitionResult& result, std::string& decided_by);

} // namespace olgui
