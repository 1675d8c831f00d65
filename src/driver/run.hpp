#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

#include <functional>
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

struct RunOptions {
    std::string parameter_file = "Parameter.txt";
    std::string profile_file = "germanprod.txt";
    std::vector<Override> overrides; // --set
    bool strict = false;             // a notice or a warning ends the run
    // Runs after each key is read; tests change the file there.
    std::function<void(std::string_view key)> after_key;
    int32_t iterations = 20;
    Settings settings;
    // Called after the report of every iteration is written.
    std::function<void(const ModelState&)> after_iteration;
};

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
void run(ModelState& m, const RunOptions& options, const IterationSteps& steps, Console& console,
         std::ostream& notices);

// One outer iteration, from prices to report.
void iterate(ModelState& m, const IterationSteps& steps, Console& console);

} // namespace olgui
