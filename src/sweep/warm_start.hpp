// Warm starts in a sweep: each scenario's run starts from the results of
// the finished scenario nearest to it in the swept keys, each key's
// distance divided by the range of its values in the sweep. A scenario
// can start only from one on the same grids and in the same scenario
// number, which a run checks and refuses otherwise.
#pragma once

#include "sweep/scenario_dir.hpp"
#include "sweep/sweep_file.hpp"

#include <string>
#include <vector>

namespace olgui::sweep {

class WarmStarts {
  public:
    // `scenarios` are those of `sweep`, in its order.
    WarmStarts(const Sweep& sweep, const std::vector<Scenario>& scenarios);

    // The scenario's run has left results another may start from.
    void finished(const Scenario& s);

    // The results document of the nearest finished scenario (the first of
    // equally near ones), or empty when none may serve.
    std::string start_for(const Scenario& s) const;

  private:
    const std::vector<Scenario>& scenarios_;
    std::vector<std::vector<double>> values_; // per scenario, per key; NaN: not a number
    std::vector<std::vector<std::string>> texts_;
    std::vector<double> range_;    // per key
    std::vector<bool> must_match_; // per key: the grids and the scenario number
    std::vector<bool> done_;
};

} // namespace olgui::sweep
