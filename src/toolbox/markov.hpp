// Markov chains for models with a stochastic state: the approximation of a
// first-order autoregressive process on a grid, and the simulation of a
// path.
#pragma once

#include "toolbox/array.hpp"

#include <cstdint>
#include <random>

namespace olgui {

// Independent uniform numbers strictly inside (0, 1). The default seed is
// fixed, so a run is reproducible unless the caller seeds otherwise.
class UniformGenerator {
  public:
    static constexpr uint64_t default_seed = 5489;

    explicit UniformGenerator(uint64_t seed = default_seed) : engine_(seed) {}

    void seed(uint64_t seed) { engine_.seed(seed); }
    double next();
    // Fills u(1..extent) in order.
    void fill(Vec<double> u);

  private:
    std::mt19937_64 engine_;
};

// Tauchen's approximation of z' = rho z + e, e ~ N(0, sigma^2), by n states:
// y receives the grid from -zmax to zmax, zmax being width unconditional
// standard deviations of z, and P (n x n) the transition probabilities,
// P(i, j) from state i to state j, none below 0. Throws
// std::invalid_argument when an extent does not match n, n < 2,
// abs(rho) >= 1, sigma <= 0 or width <= 0 (or any of them not finite).
void MARKOVAR(double width, int32_t n, double rho, double sigma, Vec<double> y, Mat<double> P);

// Rows of a transition matrix may miss 1 by this much.
inline constexpr double row_sum_tolerance = 1e-9;

// Simulates s(1..T) from s(1) = s0 with the transition matrix P (n x n,
// rows the current state): u(t) in (0, 1) decides the move from period t to
// t + 1, u(T) is not used. A u(t) above the running sum of the row (which
// may fall short of 1 by the tolerance) moves to the last state n. Throws std::invalid_argument
// when an extent does not match T or n, s0 is not a state, a row of P has an entry below 0 or not
// finite or does not sum to 1 within row_sum_tolerance, or a u(t) used lies outside (0, 1).
void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              Vec<const double> u);

// The same with T numbers drawn from rng, in one go.
void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              UniformGenerator& rng);

} // namespace olgui
