/*
 * Builds the one-line progress text of a run and decides when it is shown. stage() and
 * iteration_done() each read the time once and compose their line with the free functions; on a
 * terminal draw() overwrites the line in place, elsewhere only iteration_done() prints.
 * iteration_done() also records the end time and the gap of the iteration, and the tail of later
 * stage lines and the time left are computed from these two vectors, which must stay the same
 * length. A drawn line has no newline, so finish() has to come before other output.
 */
#include "app/status_line.hpp"

#include "model/convergence.hpp"
#include "toolbox/clock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace olgui {

namespace {

// Redraws closer together than this only flicker; a terminal shows some ten a second.
constexpr double redraw_interval = 0.1;

const char* phase_name(Phase phase) {
    switch (phase) {
    case Phase::retirees:
        return "retirees";
    case Phase::workers:
        return "workers";
    case Phase::distribution:
        return "distribution";
    }
    return "";
}

std::string knew_text(double knew) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "knew %.6g", knew);
    return buf;
}

std::string iteration_head(int32_t q, int32_t nq) {
    return "iteration " + std::to_string(q) + "/" + std::to_string(nq);
}

} // namespace

std::string status_text(int32_t q, int32_t nq, Phase phase, int32_t age, double seconds,
                        double knew, const std::string& after) {
    return iteration_head(q, nq) + " | " + phase_name(phase) + ", age " + std::to_string(age) +
           " | " + clock_text(seconds) + " | " + knew_text(knew) +
           (after.empty() ? "" : " | " + after);
}

std::string iteration_text(int32_t q, int32_t nq, double seconds, double knew, double gap) {
    return iteration_head(q, nq) + " done | " + clock_text(seconds) + " | " + knew_text(knew) +
           " | gap " + gap_text(gap);
}

std::string time_left_text(const std::vector<double>& ends, const std::vector<double>& gaps,
                           int32_t nq, std::optional<double> tolerance, double now) {
    const auto done = static_cast<int32_t>(ends.size());
    if (done == 0) return "";
    // The ends are counted from the start of the run, so the last one divided by their number is
    // the average length of an iteration.
    const double each = ends.back() / done;
    int32_t left = nq - done;
    bool bounded = !tolerance;
    if (tolerance) {
        // The average rate at which the gap fell over the last few iterations.
        const std::size_t back = std::min<std::size_t>(5, gaps.size() - 1);
        if (back > 0) {
            const double from = gaps[gaps.size() - 1 - back], to = gaps.back();
            const double rate = std::pow(to / from, 1.0 / double(back));
            if (rate > 0 && rate < 1 && to > 0) {
                // Gaps 0.1, 0.01, 0.001 and tolerance 2e-5 give rate 0.1 and log(0.02)/log(0.1) =
                // 1.7, so 2 more iterations. A gap already below the tolerance gives zero or less
                // and is clamped to 0. The comparison with left is made in double, so a huge count
                // from a rate near 1 never reaches the cast.
                const double needed = std::ceil(std::log(*tolerance / to) / std::log(rate));
                if (needed < left) {
                    left = std::max<int32_t>(0, static_cast<int32_t>(needed));
                    bounded = true;
                }
            }
        }
    }
    // Time already spent on the current iteration is taken off: 10 s each, 2 left and 4 s since
    // the last end give 16 s. An overrun stops at zero.
    const double seconds = std::max(0.0, each * left - (now - ends.back()));
    return std::string(bounded ? "left " : "left at most ") + clock_text(seconds);
}

StatusLine::StatusLine(std::ostream& out, bool terminal, int32_t nq,
                       std::function<double()> seconds, std::optional<double> tolerance)
    : out_(out), terminal_(terminal), nq_(nq), seconds_(std::move(seconds)), tolerance_(tolerance) {
}

// The gap of the last finished iteration and the time left, once there is one.
std::string StatusLine::tail(double now) const {
    if (gaps_.empty()) return "";
    return "gap " + gap_text(gaps_.back()) + " | " +
           time_left_text(ends_, gaps_, nq_, tolerance_, now);
}

void StatusLine::stage(Phase phase, int32_t q, int32_t age, double knew) {
    if (!terminal_) return;
    const double now = seconds_();
    // While only the age changes, redraws are throttled; a new phase or iteration, or a line not
    // yet open, is drawn at once.
    const bool moved_on = !open_ || phase != last_phase_ || q != last_q_;
    if (!moved_on && now - last_draw_ < redraw_interval) return;
    last_phase_ = phase;
    last_q_ = q;
    last_draw_ = now;
    draw(status_text(q, nq_, phase, age, now, knew, tail(now)));
}

void StatusLine::iteration_done(int32_t q, double knew, double gap) {
    const double now = seconds_();
    // Recorded before the text is built, so that the time left counts this iteration as finished.
    ends_.push_back(now);
    gaps_.push_back(gap);
    const std::string text = iteration_text(q, nq_, now, knew, gap) + " | " +
                             time_left_text(ends_, gaps_, nq_, tolerance_, now);
    if (terminal_) {
        draw(text);
    } else {
        out_ << text << '\n' << std::flush;
    }
}

void StatusLine::draw(const std::string& text) {
    // Back to the start of the line, the new text, and clear what is left of the old one.
    out_ << '\r' << text << "\x1b[K" << std::flush;
    open_ = true;
}

void StatusLine::finish() {
    if (!open_) return;
    out_ << '\n' << std::flush;
    open_ = false;
}

} // namespace olgui
