/*
 * Checks the texts that tell a user how far a run has come, and the object that decides when to
 * write them. The text functions are compared with whole expected strings. StatusLine writes to a
 * string stream and takes its time from a clock the test moves by hand, so its output is exact and
 * needs no waiting. Depending on a flag it redraws one line in place or writes a line per finished
 * iteration.
 */
#include "app/status_line.hpp"
#include "toolbox/clock.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace olgui {
namespace {

// Times are cut to whole seconds, so 83.9 gives 0:01:23, while knew is rounded to six significant
// digits and the gap to two.
TEST(StatusLine, Texts) {
    EXPECT_EQ(status_text(3, 20, Phase::workers, 17, 83.9, 1.23456789),
              "iteration 3/20 | workers, age 17 | 0:01:23 | knew 1.23457");
    EXPECT_EQ(status_text(1, 5, Phase::retirees, 59, 0, 1.1),
              "iteration 1/5 | retirees, age 59 | 0:00:00 | knew 1.1");
    EXPECT_EQ(status_text(12, 20, Phase::distribution, 60, 3600, 2.5),
              "iteration 12/20 | distribution, age 60 | 1:00:00 | knew 2.5");
    EXPECT_EQ(iteration_text(2, 3, 61, 1.71322, 1.23e-5),
              "iteration 2/3 done | 0:01:01 | knew 1.71322 | gap 1.2e-05");
    EXPECT_EQ(status_text(3, 20, Phase::workers, 17, 83.9, 1.23456789, "gap 2.0e-03"),
              "iteration 3/20 | workers, age 17 | 0:01:23 | knew 1.23457 | gap 2.0e-03");

    // Hours are neither padded nor wrapped at a day, and a negative time shows as zero.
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
        // The function holds a pointer to this clock, so the clock must outlive the StatusLine and
        // stay where it is; the tests declare it first.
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
    status.iteration_done(1, 2.0, 0.5);
    clock.now = 0.4;
    status.stage(Phase::retirees, 2, 59, 2.0);
    status.finish();
    status.finish(); // nothing left to end
    const std::string clear = "\x1b[K";
    // Each redraw ends by erasing the rest of the line, or a shorter text would leave the tail of
    // a longer one. After one iteration of 0.2 s, 19 more take 3.8 s, shown as 0:00:03; at 0.4 s,
    // 3.6 s remain, which reads the same.
    EXPECT_EQ(out.str(),
              "\riteration 1/20 | retirees, age 59 | 0:00:00 | knew 1.1" + clear +
                  "\riteration 1/20 | workers, age 40 | 0:00:00 | knew 1.1" + clear +
                  "\riteration 1/20 | workers, age 39 | 0:00:00 | knew 1.1" + clear +
                  "\riteration 1/20 done | 0:00:00 | knew 2 | gap 5.0e-01 | left 0:00:03" + clear +
                  "\riteration 2/20 | retirees, age 59 | 0:00:00 | knew 2 | gap 5.0e-01 | "
                  "left 0:00:03" +
                  clear + "\n");
}

// Stages write nothing here, and finish adds no newline because each line is already ended.
TEST(StatusLine, ElsewhereWritesOneLinePerIteration) {
    std::ostringstream out;
    FakeClock clock;
    StatusLine status(out, false, 2, clock.fn());
    status.stage(Phase::retirees, 1, 59, 1.1);
    clock.now = 5;
    status.iteration_done(1, 2.1, 0.25);
    status.stage(Phase::workers, 2, 40, 2.1);
    clock.now = 10;
    status.iteration_done(2, 1.7, 0.125);
    status.finish();
    EXPECT_EQ(out.str(), "iteration 1/2 done | 0:00:05 | knew 2.1 | gap 2.5e-01 | left 0:00:05\n"
                         "iteration 2/2 done | 0:00:10 | knew 1.7 | gap 1.2e-01 | left 0:00:00\n");
}

// Towards a tolerance the time left follows the fall of the gap: halving
// each 10-second iteration, 1e-3 is 1e-6 after 10 more.
TEST(StatusLine, TimeLeft) {
    // Without a tolerance the iterations left count: 18 of 10 s give 0:03:00, and 5 s later
    // 0:02:55. A gap that does not fall, or a single one, gives no rate, so the bound is the
    // iteration limit: 498 times 10 s is 1:23:00. The limit also holds when the tolerance is
    // further away than the iterations left, as with two left of four.
    const struct {
        std::vector<double> ends, gaps;
        int32_t nq;
        std::optional<double> tolerance;
        double now;
        const char* text;
    } cases[] = {
        {{}, {}, 20, {}, 5, ""},
        {{10, 20}, {0.1, 0.05}, 20, {}, 20, "left 0:03:00"},
        {{10, 20}, {0.1, 0.05}, 20, {}, 25, "left 0:02:55"},
        {{10, 20}, {2e-3, 1e-3}, 500, 1e-6, 20, "left 0:01:40"},
        {{10, 20}, {1e-3, 1e-3}, 500, 1e-6, 20, "left at most 1:23:00"},
        {{10}, {1e-3}, 500, 1e-6, 10, "left at most 1:23:10"},
        {{10, 20}, {2e-3, 1e-3}, 4, 1e-9, 20, "left at most 0:00:20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_left_text(c.ends, c.gaps, c.nq, c.tolerance, c.now), c.text) << c.now;
}

} // namespace
} // namespace olgui
