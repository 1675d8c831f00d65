// The transition after a reform: the economy sits in BASE's steady state
// until period 1, learns then that REFORM's policy holds from period T0
// on, and moves to REFORM's steady state. Both steady states are solved
// first; then path iterations, each solving every period's households
// backwards from REFORM's values and moving BASE's distribution forwards,
// until every period's guesses are what the period implies.
#pragma once

#include "model/transition_result.hpp"
#include "solve/steady_state.hpp"
#include "solve/update.hpp"

#include <cstdint>
#include <ostream>
#include <string>

namespace olgui {

struct TransitionOptions {
    std::string base = ".", reform = "."; // the scenario folders
    // A results document whose next guesses BASE's steady state starts
    // from (a finished run of BASE, shared by many transitions); empty:
    // the built-in start values.
    std::string base_start;
    int32_t periods = 200;            // T
    int32_t from = 1;                 // T0, the first period of the reform's policy
    double tolerance = 1e-6;          // of the steady states and of the path
    int32_t max_iterations = 500;     // of each steady state and of the path
    Update update = Update::anderson; // of the steady states and of the path
    Settings settings;
};

// Everything a transition holds: the two steady states, how their solves
// ended, and the path.
struct TransitionRun {
    SteadyState base, reform;
    RunOutcome base_outcome, reform_outcome;
    TransitionResult result;
};

// What a transition tells its caller as it goes.
class TransitionObserver {
  public:
    // Once a steady state is solved (`which` is "base" or "reform").
    virtual void steady_state_done(const char* /*which*/, const SteadyState&, const RunOutcome&) {}
    // After every path iteration, and once more when the path ends on an
    // earlier one, of smaller gap.
    virtual void path_iteration_done(const TransitionRun&) {}

  protected:
    ~TransitionObserver() = default;
};

// A path that has not met its tolerance ends once its gap has not reached
// a new low for this many path iterations: at the floor that the discrete
// choices of the grid leave, the gap only wanders.
constexpr int32_t path_stall_iterations = 15;

// Throws InputError for folders that differ in anything but policy, or
// options out of their range; std::bad_alloc when the path cannot fit.
void run_transition(TransitionRun& run, const TransitionOptions& options, std::ostream& notices,
                    TransitionObserver* observer = nullptr);

// The bytes the path of T periods needs besides the two steady states.
double transition_bytes(int32_t nk, int32_t nl, int32_t periods);

} // namespace olgui
