// A transition as its document (olgui transition's transition.json) left
// it: how its path iterations ended and who gains, for a sweep's summary.
// The one reader of that document in the program.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace olgui::compare {

struct TransitionOutcome {
    // "converged", "limit", "cycling", "stalled", or "running" while its
    // path iterations go on (a document of a transition that was stopped).
    std::string end;
    double gap = 0;             // of the path iteration reported
    int32_t iterations_run = 0; // path iterations
    double seconds = 0;         // of the whole command, its steady states included
    std::vector<double> alive;  // the gain of the cohort of age a at the reform at a - 1
    std::vector<double> born;   // the gain of the cohort born in period t at t - 1
    double alive_share_gaining = 0;
    // Of a compensated transition: the efficiency gain and how the
    // compensated path's iterations ended ("" and NaN without one).
    double efficiency_gain = 0;
    std::string compensation_end;

    bool ended() const { return end != "running"; }
    // The gain of the cohort of that age at the reform; NaN where there is none.
    double alive_gain(int32_t age) const;
};

// The outcome of a document already parsed; `source` names it. Every
// number the document lacks, or has as null, is NaN. Throws InputError
// naming `source` when it is no transition document.
TransitionOutcome transition_outcome(const nlohmann::json& doc, const std::string& source);

} // namespace olgui::compare
