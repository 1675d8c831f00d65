#pragma once

#include "driver/console.hpp"
#include "driver/model_state.hpp"

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace olgui {

// The equilibrium became undefined; the run stops with the last good report.
class RunStopped : public std::runtime_error {
  public:
    explicit RunStopped(const std::string& message) : std::runtime_error(message) {}
};

struct RunOptions {
    std::string parameter_file = "Parameter.txt";
    std::string profile_file = "germanprod.txt";
    int32_t iterations = 20;
    Settings settings;
    // Called after the report of every iteration is written.
    std::function<void(const ModelState&)> after_iteration;
};

// Reads the inputs of the working directory and runs the outer iterations.
// Throws InputError on bad input, RunStopped or ReportError when the run
// cannot go on.
void run(ModelState& m, const RunOptions& options, Console& console, std::ostream& notices);

// One outer iteration, from prices to report.
void iterate(ModelState& m, Console& console);

} // namespace olgui
