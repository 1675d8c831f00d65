// The Jacobian of a path's implied aggregates with respect to its guesses,
// around a steady state: how the capital, the effective labour, the tax
// rate and, where the spending is given, the flat benefit that every period
// of a path implies move with each period's guesses. Formed from one
// backward pass of the households per kind of guess and the news it brings
// to the distribution, not from a path solved per column (docs/model.md,
// "Newton's method on the path").
#pragma once

#include "model/settings.hpp"
#include "solve/guess_kind.hpp"
#include "solve/steady_state.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace olgui {

struct PathJacobianOptions {
    // The difference step: relative to the steady state's value for the
    // capital and labour guesses, absolute for the tax and the flat benefit.
    double relative_step = 1e-4;
    double absolute_step = 1e-5;
    Settings settings;
};

class PathJacobian {
  public:
    PathJacobian() = default;
    PathJacobian(int32_t periods, std::vector<GuessKind> kinds);

    int32_t periods() const { return periods_; }
    const std::vector<GuessKind>& kinds() const { return kinds_; }
    // d (implied value of kind `c` in period t) / d (guess of kind `i` in
    // period s), periods from 1, in the guesses' own units.
    double operator()(GuessKind c, int32_t t, GuessKind i, int32_t s) const {
        return blocks_[index(c, t, i, s)];
    }
    double& at(GuessKind c, int32_t t, GuessKind i, int32_t s) {
        return blocks_[index(c, t, i, s)];
    }

    double bytes() const { return double(blocks_.size()) * sizeof(double); }

  private:
    std::size_t index(GuessKind c, int32_t t, GuessKind i, int32_t s) const;

    int32_t periods_ = 0;
    std::vector<GuessKind> kinds_;
    std::array<int32_t, 5> position_{-1, -1, -1, -1, -1}; // of each kind in kinds_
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
