// How the guesses of a path move from one path iteration to the next: a
// strategy of the path iterations. Every period halfway towards what it
// implies (damped), or Anderson acceleration of the stacked unknowns of
// the path, which falls back on the damped step; both hold period 1's
// given capital.
#pragma once

#include "model/aggregates.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/solve_method.hpp"
#include "solve/path_unknowns.hpp"
#include "solve/update.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace olgui {

// Where the path iterations stand after one of them.
struct PathProgress {
    double gap = 0;         // of the path iteration just made
    int32_t since_best = 0; // path iterations since the one of smallest gap
};

class PathUpdate {
  public:
    virtual ~PathUpdate() = default;
    // The guesses of the next path iteration, period by period, after the
    // one that used `used` implied `implied`.
    virtual std::vector<Guesses> next(const std::vector<Guesses>& used,
                                      const std::vector<Aggregates>& implied,
                                      const PathProgress& progress) = 0;
    // The map the guesses go into changed between the path iteration just
    // made and the next: what the update learnt of the old one from the
    // difference of two iterations no longer holds.
    virtual void map_moved() {}
};

std::unique_ptr<PathUpdate> make_path_update(Update method, const Parameters& p,
                                             const PathUnknowns& unknowns);

// Every period damped, with the weight of the steady state's damped step.
class DampedPath final : public PathUpdate {
  public:
    explicit DampedPath(const PathUnknowns& unknowns) : unknowns_(unknowns) {}
    std::vector<Guesses> next(const std::vector<Guesses>& used,
                              const std::vector<Aggregates>& implied,
                              const PathProgress& progress) override;

  private:
    const PathUnknowns& unknowns_;
};

// Anderson acceleration of the stacked unknowns, guarded as in the steady
// state. At the floor the grid's discrete choices leave, the gap stops
// falling: the path then settles by damped steps of a heavier weight on
// the old guesses, which sit between the values that flipping choices
// imply in turn rather than follow each.
class AcceleratedPath final : public PathUpdate {
  public:
    AcceleratedPath(const Parameters& p, const PathUnknowns& unknowns)
        : p_(p), unknowns_(unknowns) {}
    std::vector<Guesses> next(const std::vector<Guesses>& used,
                              const std::vector<Aggregates>& implied,
                              const PathProgress& progress) override;

    static constexpr int32_t settle_after = 5; // path iterations without a new low of the gap
    static constexpr double settle_weight = 0.75;

  private:
    const Parameters& p_;
    const PathUnknowns& unknowns_;
    GuardedAnderson anderson_;
};

} // namespace olgui
