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

// Tauchen's approximation of z' = rho z + e, e ~ N(0, sigma^2), by n >= 2
// states: y receives the grid from -zmax to zmax, zmax being width
// unconditional standard deviations of z, and P (n x n) the transition
// probabilities, P(i, j) from state i to state j. Needs abs(rho) < 1.
// Throws std::invalid_argument when an extent does not match n.
void MARKOVAR(double width, int32_t n, double rho, double sigma, Vec<double> y, Mat<double> P);

// Simulates s(1..T) from s(1) = s0 with the transition matrix P (n x n,
// rows the current state), drawing T uniform numbers from rng. A number
// above the row's sum (a row summing to less than 1) moves to state n.
// Throws std::invalid_argument when an extent does not match T or n.
void MARKOVTP(int32_t T, int32_t n, Mat<const double> P, int32_t s0, Vec<int32_t> s,
              UniformGenerator& rng);

} // namespace olgui
