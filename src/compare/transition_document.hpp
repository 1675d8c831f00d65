// A transition as its document (olgui transition's transition.json) left
// it: how its path iterations ended and who gains, for a sweep's summary.
// The one reader of that document in the program.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui::compare {

struct TransitionOutcome {
    // How the path iterations ended: "converged", "limit", "cycling",
    // "stalled", or "interrupted" for a document written before they
    // ended (a transition still going, or one that was stopped).
    std::string end;
    // Both ends met their tolerance, the path met its own and arrived at
    // REFORM's steady state; unset where the document does not say (one of
    // the first version, or interrupted).
    std::optional<bool> equilibrium;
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

    bool ended() const { return end != "interrupted"; }
    // The gain of the cohort of that age at the reform; NaN where there is none.
    double alive_gain(int32_t age) const;
};

// The outcome of a document already parsed, of either version; `source`
// names it. Every number the document lacks, or has as null, is NaN.
// Throws InputError naming `source` when it is no transition document.
TransitionOutcome transition_outcome(const nlohmann::json& doc, const std::string& source);

} // namespace olgui::compare
