/*
 * Reduces the mismatch between a path's end and a steady state to one number. Each compared pair
 * becomes an absolute difference, and a running maximum keeps the largest with its name and
 * period.
 */
#include "solve/path_arrival.hpp"

#include "inputs/scenario.hpp"

#include <cmath>
#include <string>

namespace olgui {

namespace {

// The largest part so far and its name; the first that is not a number
// wins over any.
class Largest {
  public:
    void relative(const char* name, int32_t period, double value, double reference) {
        // 10.2 against 10 gives 0.02, and so does 9.8 once the sign is dropped; 0 against 0 gives
        // NaN.
        part(name, period, value / reference - 1);
    }
    void absolute(const char* name, int32_t period, double value, double reference) {
        part(name, period, value - reference);
    }
    Arrival result() const { return found_; }

  private:
    void part(const char* name, int32_t period, double difference) {
        // Without this return a later NaN would replace the name of the first.
        if (std::isnan(found_.distance)) return;
        const double d = std::abs(difference);
        // The empty name admits the first part even at difference 0; on a tie the earlier part
        // stays.
        if (std::isnan(d) || d > found_.distance || found_.decided_by.empty())
            found_ = {d, std::string(name) + " of period " + std::to_string(period)};
    }
    Arrival found_;
};

} // namespace

Arrival path_arrival(const TransitionResult& r, const Guesses& guesses, const Aggregates& agg,
                     const Parameters& reform) {
    const int32_t T = static_cast<int32_t>(r.path.size());
    // Must precede path.back(), which is undefined on an empty path.
    if (T == 0) return {std::nan(""), "no period"};
    const bool wmin = spending_given(reform.scen);
    Largest largest;
    const Guesses& last = r.path.back().used;
    largest.relative("kbar", T, last.kbar, guesses.kbar);
    largest.relative("nbar", T, last.nbar, guesses.nbar);
    largest.relative("lbar", T, last.lbar, guesses.lbar);
    largest.absolute("tau", T, last.tau, guesses.tau);
    if (wmin) largest.absolute("wmin", T, last.wmin, guesses.wmin);
    const Aggregates& after = r.after;
    // With 80 periods, these parts are named period 81.
    largest.relative("knew", T + 1, after.knew, agg.knew);
    largest.relative("nnew", T + 1, after.nnew, agg.nnew);
    largest.relative("lnew", T + 1, after.lnew, agg.lnew);
    largest.absolute("taunew", T + 1, after.taunew, agg.taunew);
    if (wmin) largest.absolute("wmin (implied)", T + 1, after.wmin, agg.wmin);
    return largest.result();
}

} // namespace olgui
