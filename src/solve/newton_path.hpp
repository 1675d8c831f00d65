// Newton's method on the stacked unknowns of a path, with the Jacobian of
// the path's implied aggregates around the reform's steady state: a
// strategy of the path iterations beside the damped and the accelerated
// ones. A step that does not lower the gap is cut to half; when that does
// not help either, the path takes the damped step from the best point so
// far and Newton's steps go on from there. What feeds nothing back (the
// hours' guess, capital under given prices) takes the value the linear
// model predicts at the new point: on the grid too, where a damped guess
// of the hours, which sits between the values of flipping choices, halves
// its gap an iteration and holds the path back long before the flips do.
#pragma once

#include "solve/path_jacobian.hpp"
#include "solve/path_unknowns.hpp"
#include "solve/path_update.hpp"
#include "toolbox/quasi_newton.hpp"

#include <cstdint>
#include <vector>

namespace olgui {

struct NewtonPathOptions {
    bool broyden = false; // Broyden's update of the Jacobian after every accepted step
};

class NewtonPath final : public PathUpdate {
  public:
    // `jacobian` of a path of `periods` periods; `unknowns` as the path
    // iterations hold them. Throws std::domain_error when the Jacobian
    // leaves the system singular.
    NewtonPath(const PathJacobian& jacobian, const PathUnknowns& unknowns, int32_t periods,
               const NewtonPathOptions& options);

    std::vector<Guesses> next(const std::vector<Guesses>& used,
                              const std::vector<Aggregates>& implied,
                              const PathProgress& progress) override;
    // The next point is taken whatever its gap, without a secant across
    // the two maps.
    void map_moved() override { newton_.restart(); }

    // Steps that fell back on the damped one, and Broyden's updates made.
    int32_t fallbacks() const { return fallbacks_; }
    int32_t updates() const { return newton_.updates(); }

  private:
    const PathJacobian& jacobian_;
    const PathUnknowns& unknowns_;
    std::vector<PathUnknowns::Slot> slots_;
    QuasiNewton newton_;
    // The point the steps go from: its guesses, what it implied, and its
    // unknowns.
    std::vector<Guesses> from_used_;
    std::vector<Aggregates> from_implied_;
    std::vector<double> from_x_;
    int32_t fallbacks_ = 0;
};

// The matrix of Newton's steps: the derivatives of the implied unknowns
// less the unknowns themselves, in the units of the stacked unknowns,
// row by row.
std::vector<double> newton_matrix(const PathJacobian& jacobian,
                                  const std::vector<PathUnknowns::Slot>& slots);

} // namespace olgui
