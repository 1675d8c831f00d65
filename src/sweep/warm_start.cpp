/*
 * Picks, for a scenario about to run, the finished scenario whose results make the closest start.
 * The constructor turns the swept values into numbers and finds each key's range, finished marks
 * scenarios as usable, and start_for searches the marked ones. Row i of the sweep must belong to
 * scenario i, as one index serves both.
 */
#include "sweep/warm_start.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace olgui::sweep {

namespace {

double number_or_nan(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number; an infinity would make the key's range infinite too.
    return end != text.c_str() && *end == '\0' && std::isfinite(v)
               ? v
               : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

WarmStarts::WarmStarts(const Sweep& sweep, const std::vector<Scenario>& scenarios)
    : scenarios_(scenarios), texts_(sweep.scenarios), done_(scenarios.size(), false) {
    const std::size_t keys = sweep.keys.size();
    range_.assign(keys, 0);
    for (const std::string& key : sweep.keys)
        must_match_.push_back(key == "nk" || key == "kmax" || key == "nl" || key == "lmax" ||
                              key == "scen");
    std::vector<double> lo(keys, INFINITY), hi(keys, -INFINITY);
    for (const std::vector<std::string>& row : sweep.scenarios) {
        std::vector<double> v;
        for (std::size_t k = 0; k < keys; ++k) {
            v.push_back(number_or_nan(row[k]));
            if (std::isnan(v.back())) continue;
            lo[k] = std::min(lo[k], v.back());
            hi[k] = std::max(hi[k], v.back());
        }
        values_.push_back(std::move(v));
    }
    // Zero for a key with a single value or with no numbers, where hi stays below lo; start_for
    // then never divides by it.
    for (std::size_t k = 0; k < keys; ++k) range_[k] = hi[k] > lo[k] ? hi[k] - lo[k] : 0;
}

void WarmStarts::finished(const Scenario& s) {
    // Scenario indexes count from 1.
    done_.at(s.index - 1) = true;
}

std::string WarmStarts::start_for(const Scenario& s) const {
    const std::size_t me = s.index - 1;
    double nearest = INFINITY;
    const Scenario* from = nullptr;
    for (std::size_t i = 0; i < scenarios_.size(); ++i) {
        if (!done_[i] || i == me) continue;
        double d = 0;
        bool may = true;
        for (std::size_t k = 0; k < range_.size() && may; ++k) {
            const double a = values_[me][k], b = values_[i][k];
            // A value that is no number counts as a different one unless written alike.
            if (must_match_[k] || std::isnan(a) || std::isnan(b)) {
                const bool same =
                    std::isnan(a) || std::isnan(b) ? texts_[me][k] == texts_[i][k] : a == b;
                if (must_match_[k])
                    may = same;
                else if (!same)
                    d += 1;
                continue;
            }
            // Squared share of the range: with values from 0.4 to 0.8, 0.4 and 0.5 are 0.25 apart
            // and add 0.0625. A differing text adds 1, like opposite ends.
            if (range_[k] > 0) d += ((a - b) / range_[k]) * ((a - b) / range_[k]);
        }
        if (may && d < nearest) {
            nearest = d;
            from = &scenarios_[i];
        }
    }
    return from == nullptr ? std::string() : (from->dir / files::results).string();
}

} // namespace olgui::sweep
