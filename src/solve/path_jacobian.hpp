// The Jacobian of a path's implied aggregates with respect to its guesses,
// around a steady state: how the capital, the effective labour, the hours,
// the tax rate and, where the spending is given, the flat benefit that
// every period of a path implies move with each period's guesses that feed
// back. Formed from one backward pass of the households per guess that
// feeds back and the news it brings to the distribution, not from a path
// solved per column (docs/model.md, "Newton's method on the path").
#pragma once

#include "model/settings.hpp"
#include "solve/steady_state.hpp"
#include "solve/update.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace olgui {

struct PathJacobianOptions {
    // The difference step: relative to the steady state's value for a
    // guess measured relative to it, absolute for the others.
    double relative_step = 1e-4;
    double absolute_step = 1e-5;
    Settings settings;
};

class PathJacobian {
  public:
    PathJacobian() = default;
    PathJacobian(int32_t periods, std::vector<FeedBack> rows, std::vector<FeedBack> columns);

    int32_t periods() const { return periods_; }
    // The implied values it differentiates (those of every guess that feeds
    // back, then of those that follow), and the guesses it differentiates
    // them by (those that feed back).
    const std::vector<FeedBack>& rows() const { return rows_; }
    const std::vector<FeedBack>& columns() const { return columns_; }
    // The index in rows() or columns() of the guess `guess`; -1: none.
    static int32_t index_of(const std::vector<FeedBack>& of, double Guesses::*guess);

    // d (implied value of row r in period t) / d (guess of column c in
    // period s), periods from 1, in the guesses' own units.
    double operator()(std::size_t r, int32_t t, std::size_t c, int32_t s) const {
        return blocks_[index(r, t, c, s)];
    }
    double& at(std::size_t r, int32_t t, std::size_t c, int32_t s) {
        return blocks_[index(r, t, c, s)];
    }

    double bytes() const { return double(blocks_.size()) * sizeof(double); }

  private:
    std::size_t index(std::size_t r, int32_t t, std::size_t c, int32_t s) const;

    int32_t periods_ = 0;
    std::vector<FeedBack> rows_, columns_;
    std::vector<double> blocks_;
};

struct PathJacobianSummary {
    double seconds = 0;
    double peak_bytes = 0; // of the arrays it held at once
    WorkCounters counters;
};

// The Jacobian of a path of `periods` periods that starts and ends in the
// steady state `at`, which holds its households' solution, its
// distribution and the guesses it used. Results do not depend on the
// number of threads.
PathJacobian path_jacobian(const SteadyState& at, int32_t periods,
                           const PathJacobianOptions& options,
                           PathJacobianSummary* summary = nullptr);

} // namespace olgui
