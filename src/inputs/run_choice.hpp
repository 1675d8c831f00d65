// The options of a run that change its results: how many iterations, or
// to which tolerance and with which update. A sweep passes them on to
// every run, and both sides name them the same way in the fingerprint.
#pragma once

#include "inputs/asset_choice.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui {

struct RunChoice {
    int32_t iterations = 20;              // the exact count, without a tolerance
    std::optional<double> tolerance = {}; // --tol: until the gap is below it
    int32_t max_iterations = 500;         // with a tolerance
    std::string update = "damped";        // or "anderson"
    AssetChoice assets = AssetChoice::grid;
};

// The words a run is started with: "--iterations 20", or "--tol 1e-08
// --max-iterations 500", then "--update anderson" unless damped and
// "--assets continuous" unless the grid's.
std::vector<std::string> run_arguments(const RunChoice& choice);

// Those words as one line, for messages and the status of a run.
std::string run_arguments_text(const RunChoice& choice);

// What the fingerprint holds of them besides the iterations: empty for a
// damped run of an exact count on the grid, so that such fingerprints stay
// as they were.
std::string fingerprint_options(const RunChoice& choice);

} // namespace olgui
