// One status line in place of the progress lines. On a terminal it is
// redrawn where it stands; into a file or pipe it becomes one line per
// finished iteration, so that batch logs stay short.
#pragma once

#include "model/console.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {

// "iteration 3/20 | workers, age 17 | 0:01:23 | knew 1.234567"; `after`,
// when not empty, follows with its own " | ".
std::string status_text(int32_t q, int32_t nq, Phase phase, int32_t age, double seconds,
                        double knew, const std::string& after = "");

// "iteration 3/20 done | 0:01:23 | knew 1.234567 | gap 1.2e-05"
std::string iteration_text(int32_t q, int32_t nq, double seconds, double knew, double gap);

// The time left after `done` finished iterations, their ends at the times
// `ends`: for an exact count of `nq` iterations the average so far times
// those left; towards a tolerance the iterations the recent fall of the
// gaps needs, at most nq. "left 0:00:40", "left at most 0:05:00", or empty
// before the first iteration has ended.
std::string time_left_text(const std::vector<double>& ends, const std::vector<double>& gaps,
                           int32_t nq, std::optional<double> tolerance, double now);

class StatusLine {
  public:
    // seconds() gives the time since the start of the run; nq is the count
    // of iterations, or their limit under a tolerance.
    StatusLine(std::ostream& out, bool terminal, int32_t nq, std::function<double()> seconds,
               std::optional<double> tolerance = {});
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // knew is the latest capital stock, from the last finished iteration.
    void stage(Phase phase, int32_t q, int32_t age, double knew);
    void iteration_done(int32_t q, double knew, double gap);

    // Ends a line left open on the terminal, before any other output.
    void finish();

  private:
    void draw(const std::string& text);
    std::string tail(double now) const;

    std::ostream& out_;
    bool terminal_;
    int32_t nq_;
    std::function<double()> seconds_;
    std::optional<double> tolerance_;
    bool open_ = false;
    double last_draw_ = 0;
    Phase last_phase_ = Phase::retirees;
    int32_t last_q_ = 0;
    std::vector<double> ends_, gaps_; // of the finished iterations
};

} // namespace olgui
