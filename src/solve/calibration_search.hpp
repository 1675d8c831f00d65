// The two searches of a calibration and the evaluations they share:
// Brent's method for one free key, Newton and Broyden steps in a box for
// several. Seen by solve/calibration*.cpp only.
#pragma once

#include "solve/calibration.hpp"

#include <vector>

namespace olgui::calibration {

// Measures the targets at the free keys' values x, from the nearest
// evaluation's guesses when the options say so, records the evaluation in
// the summary with its seconds, and tells the observer.
class Evaluator {
  public:
    Evaluator(const CalibrationOptions& o, const Measure& measure, CalibrationSummary& summary,
              CalibrationObserver* observer)
        : o_(o), measure_(measure), summary_(summary), observer_(observer) {}

    const Evaluation& operator()(const std::vector<double>& x);

    bool meets(const Evaluation& e) const { return meets_targets(e, o_.target_tolerance); }

  private:
    const CalibrationOptions& o_;
    const Measure& measure_;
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
