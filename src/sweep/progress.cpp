/*
 * Counts the scenarios of a sweep and writes the counts to a stream, as one line redrawn in place
 * on a terminal or as a line for each run that ends elsewhere. Callers report a run with started()
 * and later ended(), which moves it from running to done or failed. A refused scenario goes
 * straight to failed. draw() leaves its line without a newline and sets open_, so text of its own
 * goes through note(), which closes that line first.
 */
#include "sweep/progress.hpp"

#include "inputs/exit_status.hpp"
#include "inputs/run_choice.hpp"
#include "toolbox/clock.hpp"

#include <utility>

namespace olgui::sweep {

std::string counts_text(const Counts& c, double seconds) {
    return std::to_string(c.done) + "/" + std::to_string(c.total) + " done, " +
           std::to_string(c.running) + " running, " + std::to_string(c.failed) + " failed | " +
           clock_text(seconds);
}

Progress::Progress(std::ostream& out, bool terminal, bool quiet, std::size_t total,
                   std::function<double()> seconds)
    : out_(out), terminal_(terminal), quiet_(quiet), seconds_(std::move(seconds)) {
    counts_.total = total;
}

void Progress::finished_before(std::size_t count) {
    counts_.done += count;
}

void Progress::started() {
    ++counts_.running;
    if (terminal_ && !quiet_) draw();
}

void Progress::ended(const std::string& name, int status, const std::string& message) {
    // The count is unsigned, so each call needs a started() before it, even for a run that could
    // not be started.
    --counts_.running;
    // A run that missed its tolerance has finished, on its best iteration;
    // what it says of its gap is a finding, shown as a failure is.
    const bool missed = status == exit_tolerance_missed;
    ++(status == 0 || missed ? counts_.done : counts_.failed);
    std::string text = "scenario " + name;
    if (status == 0) {
        text += " done";
    } else if (missed) {
        text += " done, " + message;
    } else {
        text += " failed with status " + std::to_string(status);
        if (!message.empty()) text += ": " + message;
    }
    if (terminal_ || quiet_) {
        // note() closes the progress line, so a new one is drawn below it.
        if (status != 0) note(text);
        if (!quiet_) draw();
    } else {
        out_ << text << " | " << counts_text(counts_, seconds_()) << '\n' << std::flush;
    }
}

void Progress::refused(const std::string& name, const std::string& message) {
    ++counts_.failed;
    note("scenario " + name + " refused: " + message);
}

void Progress::tick() {
    if (terminal_ && !quiet_) draw();
}

void Progress::note(const std::string& text) {
    finish();
    out_ << text << '\n' << std::flush;
}

void Progress::draw() {
    // The carriage return goes back to the line's start, and the escape clears what a longer
    // earlier text left behind.
    out_ << '\r' << "scenarios " << counts_text(counts_, seconds_()) << "\x1b[K" << std::flush;
    open_ = true;
}

void Progress::finish() {
    if (!open_) return;
    out_ << '\n' << std::flush;
    open_ = false;
}

} // namespace olgui::sweep
