// The two searches of a calibration and the evaluations they share:
// Brent's method for one free key, Newton and Broyden steps in a box for
// several. Seen by solve/calibration*.cpp only.
#pragma once

#include "solve/calibration.hpp"

#include <vector>

namespace olgui::calibration {

// Solves the steady state at the free keys' values x, records the
// evaluation in the summary and tells the observer.
class Evaluator {
  public:
    Evaluator(const EconomyInputs& economy, const CalibrationOptions& o,
              CalibrationSummary& summary, CalibrationObserver* observer)
        : economy_(economy), o_(o), summary_(summary), observer_(observer) {}

    const Evaluation& operator()(const std::vector<double>& x);

    // Its steady state met its tolerance and every error is within the targets'.
    bool meets(const Evaluation& e) const;

  private:
    const EconomyInputs& economy_;
    const CalibrationOptions& o_;
    CalibrationSummary& summary_;
    CalibrationObserver* observer_;
};

// Each sets summary.end, finding, jacobian and jacobian_from.
void search_one_key(Evaluator& evaluate, const CalibrationOptions& o, CalibrationSummary& summary);
void search_keys(Evaluator& evaluate, const CalibrationOptions& o, CalibrationSummary& summary,
                 const std::vector<double>& start);

// "b = 0.97863" for the messages.
std::string key_value(const std::string& key, double value);

} // namespace olgui::calibration
