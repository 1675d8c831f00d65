// Anderson acceleration of a fixed-point iteration x -> D(x): the next
// point combines the last few steps so that their residuals D(x) - x
// cancel as far as a least-squares fit can make them.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace olgui {

class Anderson {
  public:
    // memory: the steps remembered; regularisation: the ridge weight,
    // relative to the size of the remembered residual changes; mixing: the
    // share of the residual a step takes.
    explicit Anderson(std::size_t memory = 5, double regularisation = 1e-10, double mixing = 1)
        : memory_(memory), regularisation_(regularisation), mixing_(mixing) {}

    // x is the point just evaluated and gx = G(x) its image. Returns the
    // next point: x + mixing (gx - x) when nothing is remembered yet.
    std::vector<double> step(const std::vector<double>& x, const std::vector<double>& gx);

    // The last step combined remembered steps, rather than being the plain one.
    bool extrapolated() const { return extrapolated_; }

    // Forgets the steps remembered, after a step that did not help.
    void restart() {
        xs_.clear();
        fs_.clear();
    }

  private:
    std::size_t memory_;
    double regularisation_;
    double mixing_;
    bool extrapolated_ = false;
    std::deque<std::vector<double>> xs_, fs_; // points and their residuals, oldest first
};

} // namespace olgui
