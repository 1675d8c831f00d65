// The stationary equilibrium: outer iterations from the start guesses,
// each solving the households at the prices of the guesses, moving the
// distribution to its stationary state and the guesses towards what it
// implies, until a count of iterations is made or the gap is below a
// tolerance.
#pragma once

#include "inputs/parameter_set.hpp"
#include "model/console.hpp"
#include "model/convergence.hpp"
#include "model/distribution.hpp"
#include "model/economy_inputs.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/iteration_result.hpp"
#include "model/parameters.hpp"
#include "model/run_inputs.hpp"
#include "model/settings.hpp"
#include "model/startup.hpp"
#include "model/transfers.hpp"
#include "report/run_view.hpp"
#include "solve/choice_flips.hpp"
#include "solve/tolerance_stop.hpp"
#include "solve/update.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace olgui {

// The equilibrium became undefined; the run stops with the last good report.
class RunStopped : public std::runtime_error {
  public:
    explicit RunStopped(const std::string& message) : std::runtime_error(message) {}
};

// Everything a steady-state run holds from start-up to its end.
struct SteadyState {
    Parameters par;
    Grids grid;
    RunInputs inputs;
    Settings settings;
    HouseholdSolution households;
    Distribution dist;
    IterationResult result; // of the iteration just made
    Guesses guesses;        // for the next iteration
    ConvergenceRecord record;
    WorkCounters counters;
    std::string runtime = std::string(256, ' '); // the elapsed-time text of the last block
    float time0 = 0;                             // the clock at the start, seconds since midnight
    bool keeps_best = false;                     // a run to a tolerance keeps its best iteration
    StationaryAuthority authority;               // none but in a compensated path's long run
    // With the grid's choices and a tolerance: the choices before the
    // iteration's solve, their changes in it, and what the households that
    // went back to the asset point they had left the iteration before move.
    ChoicesBefore choices_before;
    PeriodChanges choice_changes;
    FlipJump flips;

    RunView view() const { return {par, grid, inputs, result, record}; }
};

// Once the parameters and grids are set: the households' start values,
// the distribution and its sums, the start guesses (`start` when given,
// else the built-in ones) and the clock, with a record of `planned`
// iterations to the tolerance `tolerance`.
void start_steady_state(SteadyState& s, int32_t planned, double tolerance,
                        const std::optional<Guesses>& start = std::nullopt);

// What a run tells its caller as it goes.
class RunObserver {
  public:
    // Once both inputs are read, before any computation, with the bytes
    // of the files as the run read them: what identifies the inputs is
    // taken from these, never from a second reading of the files.
    virtual void inputs_read(RunInputs&, std::string_view /*parameters*/,
                             std::string_view /*profile*/) {}
    // Before the report of an iteration is written: from here until
    // iteration_done returns, the run writes what it has of one iteration.
    virtual void report_due() {}
    // After the report of every iteration is written, and once more when a
    // run to a tolerance ends on the report of its best iteration (its
    // iteration is then below the record's iterations run). `last` is true
    // in the call on the report the run ends on, and only there.
    virtual void iteration_done(const RunView&, bool /*last*/) {}

  protected:
    ~RunObserver() = default;
};

// How a steady state is solved: what changes its results, and how it is
// carried out. Every solver that solves steady states takes one of these,
// so that an option added here reaches all of them.
struct SolveOptions {
    int32_t iterations = 20; // the exact count, when there is no tolerance
    // When set, iterations until the gap is below it, at most max_iterations;
    // the convergence record then holds the iterations run.
    std::optional<double> tolerance;
    int32_t max_iterations = 500;
    Update update = Update::damped;
    AssetChoice assets = AssetChoice::grid; // the households' saving choice
    // The guesses of the first iteration instead of the built-in ones; in
    // a RunOptions, not together with its start_file.
    std::optional<Guesses> start;
    // The results document `start` came from, for the results; empty: none.
    std::string start_document;
    Settings settings;
    // A redistribution authority's transfers and debt: the long run of a
    // compensated transition; none in every other solve.
    StationaryAuthority authority;
};

// Anderson's update to `tolerance`: how the transition and the
// calibration solve their steady states unless told otherwise.
inline SolveOptions anderson_options(std::optional<double> tolerance) {
    SolveOptions o;
    o.tolerance = tolerance;
    o.update = Update::anderson;
    return o;
}

// A run from the files of its folder.
struct RunOptions {
    InputRequest inputs;
    SolveOptions solve;
    // A results document whose next guesses are those of the first
    // iteration (--start); read and checked against the grids once the
    // parameters are read. Empty: solve.start, or the built-in guesses.
    std::string start_file;
    std::string report_file = "fa1a.txt"; // empty: no report
};

struct RunOutcome {
    RunEnd end = RunEnd::count_done;
    int32_t reported = 0; // the iteration whose report the run ended on
};

// What identifies the steady state of `economy` solved by `o`: the
// fingerprint that `olgui` run on the same files with the same options
// (`--tol`, `--max-iterations`, `--update`, `--assets`, and `--set` for
// every change the economy carries) records; for the ends of a
// transition, which are solved in its own process.
std::string steady_state_fingerprint(const EconomyInputs& economy, const SolveOptions& o);

// The outer iterations on the inputs `economy`, which writes nothing but
// the progress lines `console` is given; the observer is told of every
// iteration. Throws InputError on bad input, std::bad_alloc when the grids
// cannot fit, RunStopped when the equilibrium becomes undefined, and what
// the observer throws.
RunOutcome solve_steady_state(SteadyState& s, const EconomyInputs& economy,
                              const SolveOptions& options, Console& console,
                              RunObserver* observer = nullptr);

// A steady state to the options' tolerance (which must be set), with no
// progress lines. One that misses it ends on its best iteration's report,
// but its arrays are of its last iteration: it is solved again to that
// iteration, which gives that iteration's values and distribution to the
// last bit.
RunOutcome solve_ending_on_best(SteadyState& s, const EconomyInputs& economy,
                                const SolveOptions& options);

// Reads the inputs from their files (the notices go to `notices`) and
// solves them, writing the report after every iteration; FileWriteError
// when it cannot be written, std::invalid_argument when both solve.start
// and start_file are given.
RunOutcome run(SteadyState& s, const RunOptions& options, Console& console, std::ostream& notices,
               RunObserver* observer = nullptr);

} // namespace olgui
