// The transition after a reform: the economy sits in BASE's steady state
// until period 1, learns then that REFORM's policy holds from period T0
// on, and moves to REFORM's steady state. Both steady states are solved
// first; then path iterations, each solving every period's households
// backwards from REFORM's values and moving BASE's distribution forwards,
// until every period's guesses are what the period implies.
#pragma once

#include "model/transition_result.hpp"
#include "solve/path_jacobian.hpp"
#include "solve/steady_state.hpp"
#include "solve/update.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace olgui {

struct TransitionOptions {
    int32_t periods = 200; // T
    int32_t from = 1;      // T0, the first period of the reform's policy
    // Of both steady states and of the path: the tolerance (which must be
    // set), the most iterations of each, the update and the settings.
    SolveOptions solve = anderson_options(1e-6);
    // The first guesses of BASE's steady state (a finished run of BASE,
    // shared by many transitions) and the document they came from; empty:
    // the built-in start values.
    std::optional<Guesses> base_start;
    std::string base_start_document;
    // With Newton's steps: Broyden's update of the Jacobian after every
    // accepted step.
    bool broyden = true;
    // How the messages name the two economies.
    std::string base_name = "base", reform_name = "reform";
    // After the path, the compensated path: every household alive at the
    // reform brought back to its BASE value, every cohort born from it on
    // the same gain, by transfers of zero present value.
    bool compensate = false;
};

// The scenario folders of a transition read from files.
struct TransitionFolders {
    std::string base = ".", reform = ".";
    // A results document of BASE whose next guesses its steady state
    // starts from; empty: the built-in start values.
    std::string base_start;
};

// Everything a transition holds: the two steady states, how their solves
// ended, and the path.
struct TransitionRun {
    SteadyState base, reform;
    RunOutcome base_outcome, reform_outcome;
    TransitionResult result;
    // With compensate: the compensated path, once it has begun (its
    // result.compensation holds what the authority did).
    std::optional<TransitionResult> compensated;
};

// What a transition tells its caller as it goes.
class TransitionObserver {
  public:
    // Once the economies and the options are accepted and the memory is
    // found enough, before anything is solved.
    virtual void accepted() {}
    // Before a steady state is solved (`which` is "base" or "reform").
    virtual void steady_state_begins(const char* /*which*/) {}
    // Once a steady state is solved (`which` is "base" or "reform").
    virtual void steady_state_done(const char* /*which*/, const SteadyState&, const RunOutcome&) {}
    // With Newton's steps, once the Jacobian of the path is formed.
    virtual void jacobian_done(const PathJacobianSummary&) {}
    // After every path iteration; after the last, the result is that of
    // the iteration the path ends on (record.reported), which may be an
    // earlier one of smaller gap.
    virtual void path_iteration_done(const TransitionRun&) {}
    // The same for the compensated path.
    virtual void compensated_iteration_done(const TransitionRun&) {}

  protected:
    ~TransitionObserver() = default;
};

// The transition from `base` to `reform`, which writes nothing. Throws
// InputError for economies that differ in anything but policy, or options
// out of their range; std::bad_alloc when the path cannot fit; RunStopped
// when a steady state or the path becomes undefined.
void solve_transition(TransitionRun& run, const EconomyInputs& base, const EconomyInputs& reform,
                      const TransitionOptions& options, TransitionObserver* observer = nullptr);

// The same with the two economies read from their folders, named as the
// folders; the notices about the inputs of each go to `notices` before its
// steady state is solved. `options`' names and base start are not used.
void run_transition(TransitionRun& run, const TransitionFolders& folders,
                    const TransitionOptions& options, std::ostream& notices,
                    TransitionObserver* observer = nullptr);

// The bytes the path of T periods needs besides the two steady states;
// with a continuous saving choice, the assets kept in every cell of every
// period besides.
double transition_bytes(int32_t nk, int32_t nl, int32_t periods,
                        AssetChoice assets = AssetChoice::grid);

} // namespace olgui
