/*
 * Turns one path iteration's guesses and implied aggregates into the next guesses by a
 * quasi-Newton step on the scaled unknowns of all periods stacked together. The constructor builds
 * the matrix once from the Jacobian. Each call of next starts from the damped path, overwrites the
 * unknowns with the solver's point, then fills what follows them from the linear model. The point
 * a step started from is kept between calls, because both that prediction and the damped fallback
 * are measured from it.
 */
#include "solve/newton_path.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace olgui {

namespace {

std::vector<Guesses> damped_path(const std::vector<Guesses>& used,
                                 const std::vector<Aggregates>& implied) {
    std::vector<Guesses> next(used.size());
    for (std::size_t t = 0; t < used.size(); ++t) next[t] = damped_guesses(used[t], implied[t]);
    return next;
}

// A negative index means the Jacobian lacks this guess; throwing here keeps it from being cast to
// a huge unsigned index.
std::size_t row_of(const PathJacobian& j, const FeedBack& f) {
    const int32_t r = PathJacobian::index_of(j.rows(), f.guess);
    if (r < 0) throw std::logic_error("newton_matrix: an unknown the Jacobian has no row of");
    return std::size_t(r);
}

std::size_t column_of(const PathJacobian& j, const FeedBack& f) {
    const int32_t c = PathJacobian::index_of(j.columns(), f.guess);
    if (c < 0) throw std::logic_error("newton_matrix: an unknown the Jacobian has no column of");
    return std::size_t(c);
}

} // namespace

std::vector<double> newton_matrix(const PathJacobian& jacobian,
                                  const std::vector<PathUnknowns::Slot>& slots) {
    const std::size_t n = slots.size();
    std::vector<std::size_t> rows(n), columns(n);
    for (std::size_t a = 0; a < n; ++a) {
        rows[a] = row_of(jacobian, slots[a].guess);
        columns[a] = column_of(jacobian, slots[a].guess);
    }
    std::vector<double> m(n * n);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b) {
            const double d = jacobian(rows[a], int32_t(slots[a].period) + 1, columns[b],
                                      int32_t(slots[b].period) + 1);
            // Since x is used / scale and the residual is (implied - used) / scale, a derivative
            // is multiplied by the column's scale and divided by the row's. With d = 0.5 and
            // scales 4 and 2 the entry is 1; on the diagonal the scales cancel, leaving 0.5 - 1 =
            // -0.5.
            m[a * n + b] = d * slots[b].scale / slots[a].scale - (a == b ? 1 : 0);
        }
    return m;
}

// Both references are kept, so the Jacobian and the unknowns must outlive this object. slots_ has
// to stay declared before newton_, whose matrix is built from it.
NewtonPath::NewtonPath(const PathJacobian& jacobian, const PathUnknowns& unknowns, int32_t periods,
                       const NewtonPathOptions& options)
    : jacobian_(jacobian), unknowns_(unknowns), slots_(unknowns.slots(std::size_t(periods))),
      newton_(newton_matrix(jacobian, slots_), static_cast<int32_t>(slots_.size()),
              {.broyden = options.broyden}) {}

std::vector<Guesses> NewtonPath::next(const std::vector<Guesses>& used,
                                      const std::vector<Aggregates>& implied,
                                      const PathProgress& progress) {
    // Everything that is no unknown moves as in the damped step (the flat
    // benefit that follows from the prices, among them).
    std::vector<Guesses> next = damped_path(used, implied);
    unknowns_.hold_given(next);
    const std::vector<Unknown> u = unknowns_.of(next, used, implied);
    std::vector<double> x(u.size()), f(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        x[i] = u[i].used / u[i].scale;
        f[i] = (u[i].implied - u[i].used) / u[i].scale;
    }
    std::vector<double> to = newton_.next(x, f, progress.gap);
    // Only a fresh Newton step moves the starting point; after any other move the earlier one
    // stays, so the step below is still measured from it.
    if (newton_.last_move() == QuasiNewtonMove::newton) {
        from_used_ = used;
        from_implied_ = implied;
        from_x_ = x;
    }
    bool usable = newton_.last_move() != QuasiNewtonMove::failed;
    // A point with a non-finite entry, or with zero or less where the unknown must be positive, is
    // refused even if the solver offers it.
    for (std::size_t i = 0; usable && i < to.size(); ++i)
        usable = std::isfinite(to[i]) && (!u[i].positive || to[i] > 0);
    if (!usable) {
        // The damped step from the point the steps went from, and Newton's
        // steps on from where it leads.
        ++fallbacks_;
        newton_.restart();
        next = damped_path(from_used_, from_implied_);
        unknowns_.hold_given(next);
        return next;
    }
    unknowns_.unstack(to, next);
    // What follows the unknowns, at the new point by the linear model: its
    // value at the point the step is from, and the step's effect on it.
    std::vector<double> step(to.size());
    std::vector<std::size_t> column(to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        // Multiplying by the scale returns the step to the guesses' own units, which the unscaled
        // Jacobian expects.
        step[i] = (to[i] - from_x_[i]) * slots_[i].scale;
        column[i] = column_of(jacobian_, slots_[i].guess);
    }
    for (std::size_t r = 0; r < jacobian_.rows().size(); ++r) {
        const FeedBack& f = jacobian_.rows()[r];
        // Guesses with a column are skipped, as the prediction is only for those that feed nothing
        // back.
        if (PathJacobian::index_of(jacobian_.columns(), f.guess) >= 0) continue;
        for (std::size_t t = 0; t < next.size(); ++t) {
            double v = from_implied_[t].*f.implied;
            // Steps in every period count, not just period t: an implied 0.30 with derivatives 0.5
            // and -0.2 and steps 0.04 and 0.05 gives 0.30 + 0.02 - 0.01 = 0.31.
            for (std::size_t i = 0; i < step.size(); ++i)
                v += jacobian_(r, int32_t(t) + 1, column[i], int32_t(slots_[i].period) + 1) *
                     step[i];
            next[t].*f.guess = v;
        }
    }
    return next;
}

} // namespace olgui
