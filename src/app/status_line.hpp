// One status line in place of the progress lines. On a terminal it is
// redrawn where it stands; into a file or pipe it becomes one line per
// finished iteration, so that batch logs stay short.
#pragma once

#include "driver/console.hpp"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace olgui {

// "iteration 3/20 | workers, age 17 | 0:01:23 | knew 1.234567"
std::string status_text(int32_t q, int32_t nq, Phase phase, int32_t age, double seconds,
                        double knew);

// "iteration 3/20 done | 0:01:23 | knew 1.234567"
std::string iteration_text(int32_t q, int32_t nq, double seconds, double knew);

class StatusLine {
  public:
    // seconds() gives the time since the start of the run.
    StatusLine(std::ostream& out, bool terminal, int32_t nq, std::function<double()> seconds);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // knew is the latest capital stock, from the last finished iteration.
    void stage(Phase phase, int32_t q, int32_t age, double knew);
    void iteration_done(int32_t q, double knew);

    // Ends a line left open on the terminal, before any other output.
    void finish();

  private:
    void draw(const std::string& text);

    std::ostream& out_;
    bool terminal_;
    int32_t nq_;
    std::function<double()> seconds_;
    bool open_ = false;
    double last_draw_ = 0;
    Phase last_phase_ = Phase::retirees;
    int32_t last_q_ = 0;
};

} // namespace olgui
