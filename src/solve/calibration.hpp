// Calibration to targets: the values of some keys of Parameter.txt, each
// inside a bracket, at which the steady state's results hit given values.
// Every evaluation is a steady state solved in this process to a
// tolerance tighter than the targets', from the guesses of the nearest
// evaluation made so far; one key is searched by Brent's method in its
// bracket, several by Newton steps with difference Jacobians and Broyden
// updates in their box. docs/model.md states the method.
#pragma once

#include "model/economy_inputs.hpp"
#include "model/prices.hpp"
#include "solve/free_keys.hpp"
#include "solve/steady_state.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {

struct CalibrationOptions {
    std::vector<FreeKey> free;
    std::vector<Target> targets;
    double target_tolerance = 1e-5; // on every target's error
    int32_t max_evaluations = 40;   // steady states of the search
    bool warm = true;               // each from the nearest evaluation's guesses
    // How every evaluation's steady state is solved, but for its tolerance
    // and its start, which the search sets (steady_options).
    SolveOptions steady = anderson_options(std::nullopt);
};

// The tolerance of every evaluation's steady state.
inline double steady_tolerance(const CalibrationOptions& o) {
    return o.target_tolerance / 100;
}

// How every evaluation's steady state is solved, from the built-in start.
inline SolveOptions steady_options(const CalibrationOptions& o) {
    SolveOptions s = o.steady;
    s.tolerance = steady_tolerance(o);
    s.start.reset();
    s.start_document.clear();
    return s;
}

// One steady state of the search.
struct Evaluation {
    std::vector<double> free;     // the free keys' values, in the order given
    std::vector<double> reached;  // the targets' values there; NaN where undefined
    std::vector<double> errors;   // relative to the wanted values (absolute where one is 0)
    double gap = 0;               // of the iteration the steady state reports
    bool steady = false;          // the steady state met its tolerance
    int32_t iterations = 0;       // outer iterations run
    std::size_t started_from = 0; // the evaluation (from 1) whose guesses it started from; 0: none
    double seconds = 0;
    Guesses next; // the guesses its run would use next

    // The largest abs(error); NaN when one is.
    double largest_error() const;
    // How far it is from meeting the targets: the sum of its absolute
    // errors, so that every target counts, or its gap where that is
    // larger, since a steady state that misses its tolerance holds values
    // about that far from an equilibrium's. NaN when an error is.
    double distance() const;
};

// Its steady state met its tolerance and every error is within the
// target tolerance: the one test of meeting the targets.
bool meets_targets(const Evaluation& e, double target_tolerance);

enum class CalibrationEnd {
    met,         // the steady state at the values found meets every target
    bound,       // a target lies beyond a bracket
    noise_floor, // the targets move in steps coarser than the tolerance where they would be met
    limit,       // --max-evaluations ran out
    singular,    // the free keys cannot move the targets independently
    failed,      // an evaluation's steady state gave no number
    // The search met the targets, but the steady state there solved from
    // the built-in start values is another fixed point that does not.
    not_reproduced,
};

// As calibration.json writes it ("met", "evaluations" for the limit, ...).
const char* end_name(CalibrationEnd end);

struct CalibrationSummary {
    CalibrationEnd end = CalibrationEnd::limit;
    std::string finding; // why it ended, unless every target was met
    std::vector<Evaluation> evaluations;
    std::size_t best = 0; // the first that met the targets, else the first of least distance()
    // d error_i / d free_j at the end, row by row, and how it was found.
    std::vector<double> jacobian;
    std::string jacobian_from;
    // Of the last Jacobian formed by differences (Broyden's updates drift
    // from the true one), with its columns scaled to length 1.
    std::vector<double> differenced;
    double condition = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> alike; // the free keys that move the targets alike, if any

    const Evaluation& closest() const { return evaluations.at(best); }
};

// Told of each evaluation as it is made, and of findings as they arise.
class CalibrationObserver {
  public:
    virtual void evaluation_done(const CalibrationSummary&, const Evaluation&) {}
    virtual void finding(const std::string& /*line*/) {}

  protected:
    ~CalibrationObserver() = default;
};

// The condition number above which two free keys are said to move the
// targets in nearly the same direction (an angle below about 5.7 degrees).
constexpr double alike_condition = 20;

// Throws InputError for a free key that is no key, a grid size or scen,
// a key the scenario does not read (`scen`), a repeated key, a bracket
// that holds no number or a value for which the model is undefined
// (`ur` above 1), a target that is no key of `results`, or a
// number of targets other than that of free keys.
void check_calibration(const CalibrationOptions& o, int32_t scen);

// The same for the inputs `economy`, and std::bad_alloc when a steady
// state on its grids cannot fit in memory: all that calibrate() refuses
// before any solve, for a caller to ask before it makes anything.
void check_calibration(const CalibrationOptions& o, const EconomyInputs& economy);

// The search from the inputs `economy`, each evaluation of which sets the
// free keys' values as --set does (InputError for a value a run refuses).
// Writes nothing.
CalibrationSummary calibrate(const EconomyInputs& economy, const CalibrationOptions& o,
                             CalibrationObserver* observer = nullptr);

// What the steady state `s`, ended as `outcome`, gives for the targets:
// the values reached (NaN where a value is undefined), their errors, its
// gap, whether it met its tolerance, its iterations and next guesses.
Evaluation evaluate_targets(const SteadyState& s, const RunOutcome& outcome,
                            const std::vector<Target>& targets);

// One evaluation of a search: the targets at the free keys' values `x`,
// the steady state there started from the guesses of `nearest`, an
// earlier evaluation, when one is given. Its values, start, seconds and
// bookkeeping are the search's.
using Measure = std::function<Evaluation(const std::vector<double>& x, const Evaluation* nearest)>;

// The search itself, by `measure`: one key by Brent's method in its
// bracket, several by Newton and Broyden steps in their box from `start`;
// every evaluation told to the observer; how it ended, the Jacobian and
// its condition. calibrate() is this search on the model's steady states.
CalibrationSummary search_targets(const CalibrationOptions& o, const std::vector<double>& start,
                                  const Measure& measure, CalibrationObserver* observer = nullptr);

// How the calibration ends once its closest point has been solved again
// from the built-in start values (`final_run`), which is what its
// calibrated inputs give: met when that steady state meets the targets,
// whatever the search ended on; not_reproduced, with its finding, when the
// search met them and that steady state (another fixed point, or none
// where it missed its tolerance) does not; otherwise the search's ending,
// its finding followed by the final run's distance and largest error, the
// fit table's, and whether it missed its tolerance.
void judge_final_run(CalibrationSummary& s, const Evaluation& final_run,
                     const CalibrationOptions& o);

// The error of a reached value against a wanted one.
double target_error(double reached, double wanted);

} // namespace olgui
