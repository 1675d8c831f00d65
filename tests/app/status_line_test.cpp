#include "app/status_line.hpp"
#include "toolbox/clock.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace olgui {
namespace {

TEST(StatusLine, Texts) {
    EXPECT_EQ(status_text(3, 20, Phase::workers, 17, 83.9, 1.23456789),
              "iteration 3/20 | workers, age 17 | 0:01:23 | knew 1.23457");
    EXPECT_EQ(status_text(1, 5, Phase::retirees, 59, 0, 1.1),
              "iteration 1/5 | retirees, age 59 | 0:00:00 | knew 1.1");
    EXPECT_EQ(status_text(12, 20, Phase::distribution, 60, 3600, 2.5),
              "iteration 12/20 | distribution, age 60 | 1:00:00 | knew 2.5");
    EXPECT_EQ(iteration_text(2, 3, 61, 1.71322), "iteration 2/3 done | 0:01:01 | knew 1.71322");

    const struct {
        double seconds;
        const char* text;
    } clocks[] = {{0, "0:00:00"},    {59.99, "0:00:59"}, {60, "0:01:00"},
                  {3599, "0:59:59"}, {3600, "1:00:00"},  {100 * 3600 + 5, "100:00:05"},
                  {-1, "0:00:00"}};
    for (const auto& c : clocks) EXPECT_EQ(clock_text(c.seconds), c.text) << c.seconds;
}

// A clock that moves only when the test says so.
struct FakeClock {
    double now = 0;
    std::function<double()> fn() {
        return [this] { return now; };
    }
};

TEST(StatusLine, OnATerminalRedrawsInPlaceAtMostTenTimesASecond) {
    std::ostringstream out;
    FakeClock clock;
    StatusLine status(out, true, 20, clock.fn());
    status.stage(Phase::retirees, 1, 59, 1.1);
    status.stage(Phase::retirees, 1, 58, 1.1); // too soon: skipped
    clock.now = 0.05;
    status.stage(Phase::workers, 1, 40, 1.1); // a new phase is always shown
    clock.now = 0.2;
    status.stage(Phase::workers, 1, 39, 1.1);
    status.iteration_done(1, 2.0);
    status.finish();
    status.finish(); // nothing left to end
    const std::string clear = "\x1b[K";
    EXPECT_EQ(out.str(), "\riteration 1/20 | retirees, age 59 | 0:00:00 | knew 1.1" + clear +
                             "\riteration 1/20 | workers, age 40 | 0:00:00 | knew 1.1" + clear +
                             "\riteration 1/20 | workers, age 39 | 0:00:00 | knew 1.1" + clear +
                             "\riteration 1/20 done | 0:00:00 | knew 2" + clear + "\n");
}

TEST(StatusLine, ElsewhereWritesOneLinePerIteration) {
    std::ostringstream out;
    FakeClock clock;
    StatusLine status(out, false, 2, clock.fn());
    status.stage(Phase::retirees, 1, 59, 1.1);
    clock.now = 5;
    status.iteration_done(1, 2.1);
    status.stage(Phase::workers, 2, 40, 2.1);
    clock.now = 10;
    status.iteration_done(2, 1.7);
    status.finish();
    EXPECT_EQ(out.str(), "iteration 1/2 done | 0:00:05 | knew 2.1\n"
                         "iteration 2/2 done | 0:00:10 | knew 1.7\n");
}

} // namespace
} // namespace olgui
