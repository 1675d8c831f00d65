// Which households of the grid model flip between neighbouring asset
// points, what they move, and when a solve to a tolerance stops at them.
#include "solve/choice_flips.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace olgui {
namespace {

ChoiceChange change(int32_t ia, int32_t it, int32_t from, int32_t to) {
    return {ia, 1, 2, it, from, to, 0.3, 0.3};
}

// A cell flips when it goes back, by one point, to the point it left in
// the solve before; any other move is the guesses still travelling.
TEST(ChoiceFlips, ACellFlipsWhenItGoesBackByOnePoint) {
    const PeriodChanges before{{change(1, 5, 3, 4), change(2, 5, 3, 4), change(3, 5, 3, 5),
                                change(4, 5, 3, 4), change(5, 6, 7, 6)},
                               false};
    const PeriodChanges now{{change(1, 5, 4, 3),  // back: a flip
                             change(2, 5, 4, 5),  // on, the same way
                             change(3, 5, 5, 3),  // back, but by two points
                             change(6, 5, 4, 3),  // moved only now
                             change(5, 6, 6, 7)}, // back: a flip
                            false};
    const std::vector<ChoiceChange> flips = flipping(before, now);
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[0].ia, 1);
    EXPECT_EQ(flips[1].ia, 5);
    // Too many changes to keep say nothing of flips.
    EXPECT_TRUE(flipping({{}, true}, now).empty());
    EXPECT_TRUE(flipping(before, {{}, true}).empty());
}

TEST(ChoiceFlips, ChangesAreKeptUpToTheMostThatCanFlip) {
    HouseholdSolution s(30, 4);
    for (int32_t i = 0; i < int32_t(s.kopt.size()); ++i) s.kopt.data()[i] = 2;
    ChoicesBefore before;
    before.keep(s);
    s.kopt(7, 2, 3, 40) = 3;
    s.lopt(7, 2, 3, 40) = 0.25;
    const PeriodChanges one = changes_since(before, s);
    ASSERT_FALSE(one.many);
    ASSERT_EQ(one.cells.size(), 1u);
    const ChoiceChange& c = one.cells[0];
    EXPECT_EQ(std::vector<int32_t>({c.ia, c.il, c.ie, c.it, c.from, c.to}),
              std::vector<int32_t>({7, 2, 3, 40, 2, 3}));
    EXPECT_EQ(c.hours_to, 0.25);
    // Every cell moved: far from a fixed point.
    for (int32_t i = 0; i < int32_t(s.kopt.size()); ++i) s.kopt.data()[i] = 3;
    const PeriodChanges all = changes_since(before, s);
    EXPECT_TRUE(all.many);
    EXPECT_TRUE(all.cells.empty());
}

// With one effective-labour point and hours that stay, the flips move
// capital by their mass times the step of the grid, and nothing else.
TEST(ChoiceFlips, WordsNameTheCellsAndOnlyWhatTheyMove) {
    Parameters p;
    p.nk = 10;
    p.nl = 1;
    Grids g(p);
    for (int32_t ia = 1; ia <= 10; ++ia) g.kgrid(ia) = float(ia - 1);
    for (int32_t it = 1; it <= nw; ++it) g.ef(it) = 1;
    for (int32_t ie = 1; ie <= ne; ++ie) g.prod(ie) = 1;
    Distribution d(10, 1);
    d.mass(4, 1, 2, 19) = 0.002;
    d.mass(5, 1, 2, 19) = 0.001;
    d.mass(2, 1, 3, 30) = 0.0005;
    const FlipJump j =
        jump_of(g, d, {change(5, 19, 8, 9), change(4, 19, 8, 9), {2, 1, 3, 30, 3, 2, 0.3, 0.3}});
    EXPECT_DOUBLE_EQ(j.capital, 0.002 + 0.001 - 0.0005);
    EXPECT_EQ(j.hours, 0);
    EXPECT_EQ(j.cells[0].ia, 4); // the heaviest first
    Guesses used;
    used.kbar = 2.5;
    used.lbar = 0.3;
    const std::optional<FlipsSeen> seen = flips_seen(used, j);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->words, "3 households' saving choices go back and forth between neighbouring "
                           "asset points (age 19 at points 8 and 9 (2 cells); age 30 at points 2 "
                           "and 3), which moves capital by 1.0e-03");
    EXPECT_DOUBLE_EQ(seen->moves, 0.0025 / 2.5);
    EXPECT_FALSE(flips_seen(used, FlipJump{}));
    // On a path the period's capital is the period before's choices.
    const std::optional<FlipsSeen> path = flips_seen(used, j, FlipJump{}, "period 15", "period 16");
    ASSERT_TRUE(path);
    EXPECT_NE(path->words.find("(period 15: age 19 at points 8 and 9"), std::string::npos)
        << path->words;
    EXPECT_FALSE(flips_seen(used, FlipJump{}, FlipJump{}, "period 15", "period 16"));
}

// Iterations of gap `gap`, with flips that move the aggregates by
// `moves` (negative: no flips); the iteration the watch stops at, or 0.
struct Watched {
    const char* what;
    std::vector<double> moves, gap;
    int32_t stops_at;
};

TEST(FloorWatch, StopsOnceFlipsAsLargeAsTheGapHoldItForFourIterations) {
    const double nan = std::nan("");
    const Watched cases[] = {
        {"flips as large as a gap that stays",
         {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5},
         {2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5},
         5},
        {"a gap that still halves over four",
         {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5},
         {4e-5, 3e-5, 2e-5, 1.4e-5, 1e-5, 0.7e-5, 0.5e-5, 0.35e-5},
         0},
        {"flips too small to hold it",
         {1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6},
         {2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5},
         0},
        {"flips that left the four count no more",
         {1e-5, -1, -1, -1, -1, -1, -1},
         {2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5},
         0},
        {"one iteration of flips among the four is enough",
         {-1, -1, -1, -1, -1, -1, 1e-5},
         {2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5},
         7},
        {"a gap that wanders above its low",
         {-1, -1, 3e-5, -1, -1, -1},
         {6e-5, 1e-5, 4e-5, 2.5e-5, 1.2e-5, 3e-5},
         6},
        {"a gap that is no number is no low",
         {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5},
         {nan, 2e-5, 2e-5, 2e-5, 2e-5, 2e-5},
         6},
    };
    for (const Watched& c : cases) {
        FloorWatch watch;
        int32_t stopped = 0;
        for (std::size_t q = 0; q < c.gap.size() && stopped == 0; ++q) {
            std::optional<FlipsSeen> seen;
            if (c.moves[q] >= 0) seen = FlipsSeen{"flips " + std::to_string(q + 1), c.moves[q]};
            if (watch.after(seen, c.gap[q])) stopped = int32_t(q + 1);
        }
        EXPECT_EQ(stopped, c.stops_at) << c.what;
    }
    // The words are of the last flips that hold the gap.
    FloorWatch watch;
    const double moves[] = {1e-5, 1e-5, 1e-5, 1e-9, -1};
    bool stopped = false;
    for (std::size_t q = 0; q < 5; ++q) {
        std::optional<FlipsSeen> seen;
        if (moves[q] >= 0) seen = FlipsSeen{"flips " + std::to_string(q + 1), moves[q]};
        stopped = watch.after(seen, 2e-5);
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(watch.words(), "flips 3");
}

} // namespace
} // namespace olgui
