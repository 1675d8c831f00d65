#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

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

// How the guesses move from one iteration to the next.
enum class Update { damped, anderson };

struct RunOptions {
    std::string parameter_file = "Parameter.txt";
    std::string profile_file = "germanprod.txt";
    std::vector<Override> overrides; // --set
    bool strict = false;             // a notice or a warning ends the run
    // Runs after each key is read; tests change the file there.
    std::function<void(std::string_view key)> after_key;
    // Called once both inputs are read, before any computation, with the
    // bytes of the files as the run read them: what identifies the inputs
    // is taken from these, never from a second reading of the files.
    std::function<void(ModelState&, std::string_view parameters, std::string_view profile)>
        inputs_read;
    int32_t iterations = 20; // the exact count, when there is no tolerance
    // When set, iterations until the gap is below it, at most max_iterations;
    // the convergence record then holds the iterations run.
    std::optional<double> tolerance;
    int32_t max_iterations = 500;
    Update update = Update::damped;
    Settings settings;
    // Called after the report of every iteration is written, and once more
    // when a run to a tolerance ends on the report of its best iteration
    // (m.q is then below m.convergence.iterations_run()); `last` is true in
    // the call on the report the run ends on, and only there.
    std::function<void(const ModelState&, bool last)> after_iteration;
};

// A run to a tolerance that has not met it ends once the gap has not
// reached a new low for this many iterations.
constexpr int32_t stall_iterations = 30;

enum class RunEnd {
    count_done, // the exact count of iterations, met or not
    converged,  // the gap fell below the tolerance
    limit,      // at the most iterations allowed
    cycling,    // the capital record repeats and the gap no longer falls
    stalled,    // the gap has not fallen for stall_iterations
};

struct RunOutcome {
    RunEnd end = RunEnd::count_done;
    int32_t reported = 0; // the iteration whose report the run ended on
};

// How the guesses of the next iteration are set after the damped update,
// from those the iteration used and its gap; empty keeps the damped ones.
using GuessUpdate = std::function<void(ModelState&, const Guesses& used, double gap)>;

// The steps of one outer iteration after the prices, in the order they
// run. They live in the layers above; the iteration only sequences them
// and checks what comes out.
struct IterationSteps {
    std::function<void(ModelState&, Console&)> retirees;
    std::function<void(ModelState&, Console&)> workers;
    std::function<void(ModelState&, Console&)> distribution;
    std::function<void(ModelState&)> aggregation;
    std::function<void(ModelState&)> inequality;
    std::function<void(ModelState&)> report;
};

// Reads the inputs of the working directory and runs the outer iterations.
// Throws InputError on bad input, RunStopped, or what a step throws (a
// report that cannot be written) when the run cannot go on.
RunOutcome run(ModelState& m, const RunOptions& options, const IterationSteps& steps,
               Console& console, std::ostream& notices);

// The one line for standard error about a run that did not converge, or
// about a run to a tolerance that did not meet it; empty otherwise.
std::string verdict(const ModelState& m, const RunOutcome& outcome);

// One outer iteration, from prices to report, with the gap in m.convergence.
void iterate(ModelState& m, const IterationSteps& steps, Console& console,
             const GuessUpdate& update = {});

} // namespace olgui
