#include "app/status_line.hpp"

#include "toolbox/clock.hpp"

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
                        double knew) {
    return iteration_head(q, nq) + " | " + phase_name(phase) + ", age " + std::to_string(age) +
           " | " + clock_text(seconds) + " | " + knew_text(knew);
}

std::string iteration_text(int32_t q, int32_t nq, double seconds, double knew) {
    return iteration_head(q, nq) + " done | " + clock_text(seconds) + " | " + knew_text(knew);
}

StatusLine::StatusLine(std::ostream& out, bool terminal, int32_t nq,
                       std::function<double()> seconds)
    : out_(out), terminal_(terminal), nq_(nq), seconds_(std::move(seconds)) {}

void StatusLine::stage(Phase phase, int32_t q, int32_t age, double knew) {
    if (!terminal_) return;
    const double now = seconds_();
    const bool moved_on = !open_ || phase != last_phase_ || q != last_q_;
    if (!moved_on && now - last_draw_ < redraw_interval) return;
    last_phase_ = phase;
    last_q_ = q;
    last_draw_ = now;
    draw(status_text(q, nq_, phase, age, now, knew));
}

void StatusLine::iteration_done(int32_t q, double knew) {
    const std::string text = iteration_text(q, nq_, seconds_(), knew);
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
