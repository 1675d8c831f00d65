// The progress line of a sweep: scenarios done, running and failed. On a
// terminal it is redrawn in place; into a file or pipe it becomes one line
// per finished scenario. Failures always get a line of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace olgui::sweep {

struct Counts {
    std::size_t total = 0;
    std::size_t done = 0; // finished, by this sweep or before it
    std::size_t running = 0;
    std::size_t failed = 0;
};

// "3/6 done, 2 running, 1 failed | 0:00:12"
std::string counts_text(const Counts& c, double seconds);

class Progress {
  public:
    // quiet: only the failures. seconds() gives the time since the start.
    Progress(std::ostream& out, bool terminal, bool quiet, std::size_t total,
             std::function<double()> seconds);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void finished_before(std::size_t count);
    void started();
    void ended(const std::string& name, int status, const std::string& message);
    // A scenario that is not run, with why: counted as failed, on a line of its own.
    void refused(const std::string& name, const std::string& message);
    // Lets the clock on a terminal move while nothing ends.
    void tick();
    // Ends a line left open on the terminal.
    void finish();
    // A line of its own, above the progress line.
    void note(const std::string& text);

    const Counts& counts() const { return counts_; }

  private:
    void draw();

    std::ostream& out_;
    bool terminal_;
    bool quiet_;
    std::function<double()> seconds_;
    Counts counts_;
    bool open_ = false;
};

} // namespace olgui::sweep
