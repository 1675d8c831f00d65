// What a sweep is asked to do, as the command line gives it.
#pragma once

#include "inputs/run_choice.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui::sweep {

// olgui sweep FILE -o OUT: the scenarios of a sweep file, run and summarised.
struct SweepOptions {
    std::string file;
    std::string out;
    int32_t jobs = 0; // runs at once; 0: as many as fit the cores
    bool force = false;
    bool strict = false; // every scenario's inputs checked before any runs
    bool slurm = false;
    int32_t array_limit = 0; // Slurm tasks at once; 0: no limit
    bool submit = false;
    bool collect = false;
    int32_t task = 0;  // run only this scenario, as a Slurm task does; 0: all
    bool warm = false; // each run from the nearest finished scenario's results
    // --transition BASE: every scenario is the reform of a transition from
    // the scenario folder BASE; empty: every scenario is a steady state.
    std::string transition;
    // The options of olgui transition given to the sweep, passed on as
    // given to every transition ("--periods", "80", "--tol", "1e-8").
    std::vector<std::string> transition_words;
    // BASE's steady state, solved once for all the transitions: to the
    // tolerance, with the update and the limit that they solve their ends with.
    RunChoice base_choice;
};

// A sweep with the options it shares with a single run: where it works,
// what it passes on to every run, and whether it reports progress.
struct SweepRequest {
    SweepOptions sweep;
    std::string dir;     // -C: work as if started there; empty stays put
    int32_t threads = 0; // of each run; 0: the cores shared among the runs
    int32_t iterations = 20;
    std::optional<double> tolerance; // --tol, instead of an exact count
    int32_t max_iterations = 500;
    std::string update = "damped";
    bool quiet = false;
    std::string assets = "grid"; // --assets, passed on to every run

    RunChoice run_choice() const {
        return {iterations, tolerance, max_iterations, update,
                parse_asset_choice(assets).value_or(AssetChoice::grid)};
    }
};

} // namespace olgui::sweep
