// Small models for unit tests: a few grid points, the model's own states
// and transitions, and prices set by hand instead of by the outer
// iteration.
#pragma once

#include "equilibrium/period_policies.hpp"
#include "household/later.hpp"
#include "household/period_problem.hpp"
#include "model/aggregates.hpp"
#include "model/console.hpp"
#include "model/distribution.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/iteration_result.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"
#include "model/settings.hpp"
#include "model/statistics.hpp"
#include "solve/steady_state.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace olgui::testing {

// The records of one period of a small model, and its steps on them.
struct SmallModel {
    Parameters par;
    Grids grid;
    PeriodPrices prices;
    Settings settings;
    HouseholdSolution sol;
    Distribution dist;
    Statistics stats;
    Guesses guesses; // lbar is the centre of the hours' dispersion
    WorkCounters counters;

    // The households of the period, the steady state's way: each age from
    // the one above it in `sol`.
    void solve(Progress* progress = nullptr);
    // The retirees or the workers alone.
    void solve_retirees();
    void solve_workers();
    PeriodPolicies policies() const { return {par, grid, prices, sol, guesses.lbar, settings}; }
    // The stationary distribution of `sol`, with its statistics.
    void distribution(Progress* progress = nullptr);
    Aggregates aggregate();
};

// The households' problem of a small model's period, the steady state's
// way: every period ahead is the model's own solution.
class StationaryProblem {
  public:
    explicit StationaryProblem(const SmallModel& m)
        : later_(Later::stationary(m.sol)), problem_{m.par,      m.grid, m.prices,
                                                     m.settings, later_, m.sol} {}
    operator const PeriodProblem&() const { return problem_; }

  private:
    Later later_;
    PeriodProblem problem_;
};

// Parameters of the small test case, grids with kgrid = 0, 1, .., nk - 1,
// the start values and guesses, and the prices r = 0.02, w = 1.5,
// pen = 0.3, gtr = 0.01, wmin = 0.2 at the start tax rate. The top point
// of xgrid is stored just below xmax. One thread.
SmallModel small_model(int32_t nk, int32_t nl);

// What an iteration `q` of `m` reports from its solution as it stands:
// its stationary distribution, the aggregates and inequality measures,
// and the damped guesses of the next iteration.
IterationResult result_of(SmallModel& m, int32_t q);

// A steady state of the same model ready for its first iteration; no
// "Runtime: " lines.
SteadyState small_steady_state(int32_t nk, int32_t nl);

// Policies of every cell that vary with all four indices, for the parts
// that only follow policies: positive consumption, asset indices all over
// the grid, hours from 0 to lmax (employed working ages only), and
// distinct newborn values.
void fill_policies(SmallModel& m);

// Rows of trans summing to exactly 1 in single precision.
void set_exact_transitions(Grids& g);

// Hours l of an employed household of age it in state ie whose effective
// labour prod(ie) * ef(it) * l is exactly x; NaN if no nearby l hits it.
double hours_for_labour(const Grids& g, int32_t it, int32_t ie, double x);

// Equal including the sign and payload of a NaN.
inline bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a Console wrote to a memory stream, once it is closed.
class CapturedConsole {
  public:
    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    std::FILE* stream() { return stream_; }
    std::string text(); // closes the stream

  private:
    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

} // namespace olgui::testing
