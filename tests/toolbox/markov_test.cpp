/*
 * Checks two steps that build on each other: MARKOVAR turns an autoregressive process into a grid
 * y and a transition matrix p, and MARKOVTP draws a path of states from such a matrix. The tests
 * compare probabilities with exact normal values, look at symmetry and row sums, and follow paths
 * drawn from a UniformGenerator or from given numbers. A path of T periods takes T numbers from
 * the generator, and states count from 1. Input that describes no valid process, matrix, start or
 * draw must throw std::invalid_argument.
 */
#include "toolbox/markov.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace olgui {
namespace {

struct Chain {
    Array<double, 1> y;
    Array<double, 2> p;
};

Chain markovar(double width, int32_t n, double rho, double sigma) {
    Chain c{Array<double, 1>({n}), Array<double, 2>({n, n})};
    MARKOVAR(width, n, rho, sigma, c.y.view(), c.p.view());
    return c;
}

TEST(Markovar, WithoutAutocorrelationRowsAreTheNormalDistribution) {
    // Grid -2, 0, 2 with cells of half-width 1 in units of sigma.
    const Chain c = markovar(2.0, 3, 0.0, 1.0);
    EXPECT_EQ(c.y(1), -2.0);
    EXPECT_EQ(c.y(2), 0.0);
    EXPECT_EQ(c.y(3), 2.0);
    // With rho 0 the conditional mean is 0 in each row, so the inner cell ends at -1 and 1:
    // Phi(-1) = 0.1587 on either side and 0.6827 between.
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_NEAR(c.p(i, 1), 0.158655253931457051, 1e-15);
        EXPECT_NEAR(c.p(i, 2), 0.682689492137085897, 1e-15);
        EXPECT_NEAR(c.p(i, 3), 0.158655253931457051, 1e-15);
    }
}

TEST(Markovar, WithoutAutocorrelationRowsAreEqual) {
    const Chain c = markovar(2.5, 7, 0.0, 0.3);
    for (int32_t i = 2; i <= 7; ++i)
        for (int32_t j = 1; j <= 7; ++j) EXPECT_EQ(c.p(i, j), c.p(1, j)) << i << ", " << j;
}

TEST(Markovar, TwoStates) {
    // sigma_z = 1 / sqrt(0.75), so the bound between the states lies
    // 1 / sqrt(3) above and below the conditional means.
    const Chain c = markovar(1.0, 2, 0.5, 1.0);
    EXPECT_NEAR(c.y(2), 1.0 / std::sqrt(0.75), 1e-15);
    EXPECT_EQ(c.y(1), -c.y(2));
    // State 1 has the conditional mean 0.5 * -1.1547 = -0.5774 and the bound is 0, so staying has
    // probability Phi(0.5774) = 0.7181.
    EXPECT_NEAR(c.p(1, 1), 0.718148569174613486, 1e-15);
    EXPECT_NEAR(c.p(2, 1), 0.281851430825386514, 1e-15);
    // The last column is the remainder of its row, which is why this holds exactly.
    EXPECT_EQ(c.p(1, 2), 1.0 - c.p(1, 1));
    EXPECT_EQ(c.p(2, 2), 1.0 - c.p(2, 1));
}

TEST(Markovar, SymmetricGridAndMatrixWithUnitRows) {
    const int32_t n = 9;
    const Chain c = markovar(3.0, n, 0.9, 0.1);
    // The outermost point is measured in standard deviations of the process itself, not of its
    // shocks: sqrt(0.01 / 0.19) * 3 is about 0.688.
    const double zmax = std::sqrt(0.1 * 0.1 / (1.0 - 0.9 * 0.9)) * 3.0;
    EXPECT_EQ(c.y(1), -zmax);
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_NEAR(c.y(i), -c.y(n + 1 - i), 1e-14);
        double sum = 0;
        for (int32_t j = 1; j <= n; ++j) {
            EXPECT_GE(c.p(i, j), 0.0);
            // Turning the process upside down maps state i to n + 1 - i and must leave the
            // probabilities alone. The last column, as a remainder, collects rounding that the
            // first does not, hence the tolerance.
            EXPECT_NEAR(c.p(i, j), c.p(n + 1 - i, n + 1 - j), 1e-12) << i << ", " << j;
            sum += c.p(i, j);
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
    }
    // Persistence: staying is likelier than moving away.
    EXPECT_GT(c.p(5, 5), c.p(5, 4));
    EXPECT_GT(c.p(1, 1), c.p(1, 2));
}

TEST(Markovar, RejectsASingleState) {
    Array<double, 1> y({1});
    Array<double, 2> p({1, 1});
    EXPECT_THROW(MARKOVAR(2.0, 1, 0.5, 1.0, y.view(), p.view()), std::invalid_argument);
}

TEST(Markovar, RejectsProcessesItCannotApproximate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double width;
        int32_t n;
        double rho, sigma;
    };
    // Comparisons with NaN are false, so a check written as sigma <= 0 would let NaN pass, and
    // infinity too; these cases pin both down.
    for (const Case& c :
         {Case{"no states", 2.0, 0, 0.5, 1.0}, Case{"sigma 0", 2.0, 5, 0.5, 0.0},
          Case{"sigma below 0", 2.0, 5, 0.5, -0.1}, Case{"sigma not a number", 2.0, 5, 0.5, nan},
          Case{"sigma infinite", 2.0, 5, 0.5, inf}, Case{"rho 1", 2.0, 5, 1.0, 1.0},
          Case{"rho -1", 2.0, 5, -1.0, 1.0}, Case{"rho above 1", 2.0, 5, 1.5, 1.0},
          Case{"rho not a number", 2.0, 5, nan, 1.0}, Case{"width 0", 0.0, 5, 0.5, 1.0},
          Case{"width below 0", -3.0, 5, 0.5, 1.0}, Case{"width infinite", inf, 5, 0.5, 1.0}}) {
        const int32_t size = std::max(c.n, 1);
        Array<double, 1> y({size});
        Array<double, 2> p({size, size});
        if (c.n == 0) {
            y = Array<double, 1>({0});
            p = Array<double, 2>({0, 0});
        }
        EXPECT_THROW(MARKOVAR(c.width, c.n, c.rho, c.sigma, y.view(), p.view()),
                     std::invalid_argument)
            << c.what;
    }
}

TEST(Markovar, NoEntryBelowZeroForAPersistentProcess) {
    // Far out in the tail the other columns of the extreme rows add up to a
    // little more than 1, which left the last column at -2.2e-16.
    for (const auto& [rho, n] : {std::pair{0.99, 25}, std::pair{0.995, 41}, std::pair{0.9, 101}}) {
        const Chain c = markovar(3.0, n, rho, 0.01);
        for (int32_t i = 1; i <= n; ++i) {
            double sum = 0;
            for (int32_t j = 1; j <= n; ++j) {
                EXPECT_GE(c.p(i, j), 0.0) << "rho " << rho << ", P(" << i << ", " << j << ")";
                sum += c.p(i, j);
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
}

// The ends are excluded because MARKOVTP refuses draws of exactly 0 or 1. A generator built
// without a seed must run like one given default_seed.
TEST(UniformGenerator, StrictlyInsideTheUnitIntervalAndReproducible) {
    UniformGenerator a;
    UniformGenerator b(UniformGenerator::default_seed);
    UniformGenerator other(7);
    bool differs = false;
    for (int k = 0; k < 1000; ++k) {
        const double u = a.next();
        EXPECT_GT(u, 0.0);
        EXPECT_LT(u, 1.0);
        EXPECT_EQ(u, b.next());
        differs = differs || u != other.next();
    }
    EXPECT_TRUE(differs);
}

// Takes the number of states from p and advances the caller's rng, so a test can look at what the
// generator gives next.
Array<int32_t, 1> simulate(int32_t T, const Array<double, 2>& p, int32_t s0,
                           UniformGenerator& rng) {
    Array<int32_t, 1> s({T}, 0);
    MARKOVTP(T, p.extent(0), p.view(), s0, s.view(), rng);
    return s;
}

TEST(Markovtp, IdentityKeepsTheStartingState) {
    Array<double, 2> p({3, 3}, 0.0);
    for (int32_t i = 1; i <= 3; ++i) p(i, i) = 1.0;
    UniformGenerator rng;
    const Array<int32_t, 1> s = simulate(500, p, 2, rng);
    for (int32_t t = 1; t <= 500; ++t) EXPECT_EQ(s(t), 2);
}

TEST(Markovtp, OnePeriodIsTheStartAndUsesOneNumber) {
    const Chain c = markovar(2.0, 3, 0.5, 1.0);
    UniformGenerator rng;
    const Array<int32_t, 1> s = simulate(1, c.p, 3, rng);
    EXPECT_EQ(s(1), 3);
    // One number is used even though a single period has no move; after the same one is skipped
    // here, both generators must agree.
    UniformGenerator fresh;
    fresh.next();
    EXPECT_EQ(rng.next(), fresh.next());
}

// A row may fall short of 1 by the tolerance; a draw above its sum moves
// the chain to the last state n, whatever the row.
TEST(Markovtp, DrawAboveTheRowSumMovesToTheLastState) {
    const double short_by = 0.5 * row_sum_tolerance;
    Array<double, 2> p({3, 3}, 0.0);
    p(1, 1) = 0.6;
    p(1, 2) = 0.4 - short_by;
    p(2, 1) = 0.6;
    p(2, 2) = 0.2;
    p(2, 3) = 0.2 - short_by;
    p(3, 3) = 1.0;
    // Lies between the row sum, 1 - 0.5 tolerance, and 1, so it is a valid draw that no cumulative
    // sum reaches. From state 1 it leads to state 3 although p(1, 3) is 0.
    const double above = 1.0 - 0.1 * row_sum_tolerance;
    struct Case {
        int32_t from;
        double u;
        int32_t to;
    };
    // A draw equal to a cumulative sum belongs to the lower state: from 2 the sums are 0.6 and
    // 0.8, so 0.8 gives state 2 and 0.81 state 3.
    for (const Case& c : {Case{1, above, 3}, Case{2, above, 3}, Case{1, 0.6, 1}, Case{1, 0.61, 2},
                          Case{2, 0.8, 2}, Case{2, 0.81, 3}}) {
        const Array<double, 1> u({2}, c.u);
        Array<int32_t, 1> s({2}, 0);
        MARKOVTP(2, 3, p.view(), c.from, s.view(), u.view());
        EXPECT_EQ(s(2), c.to) << "from " << c.from << " with " << c.u;
    }
}

TEST(Markovtp, GivenDrawsAndTheGeneratorMakeOnePath) {
    const Chain c = markovar(2.0, 5, 0.8, 0.4);
    const int32_t T = 400;
    UniformGenerator rng(3);
    UniformGenerator same(3);
    Array<double, 1> u({T});
    same.fill(u.view());
    Array<int32_t, 1> given({T}, 0);
    MARKOVTP(T, 5, c.p.view(), 2, given.view(), u.view());
    const Array<int32_t, 1> drawn = simulate(T, c.p, 2, rng);
    for (int32_t t = 1; t <= T; ++t) ASSERT_EQ(given(t), drawn(t)) << t;
}

TEST(Markovtp, RejectsWhatIsNotATransitionMatrix) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double a, b; // row 2; row 1 is (0.5, 0.5)
    };
    // The pair 1.5 and -0.5 adds up to 1, so the sum alone cannot reject it, and inf - inf is NaN.
    // The chain starts in state 1, whose row is valid, so checking the starting row would not be
    // enough.
    for (const Case& c : {Case{"sums to 2", 1.0, 1.0}, Case{"sums to 0.5", 0.25, 0.25},
                          Case{"short by more than the tolerance", 0.5, 0.5 - 2e-9},
                          Case{"negative entry", 1.5, -0.5}, Case{"not a number", nan, 1.0},
                          Case{"infinite", inf, -inf}}) {
        Array<double, 2> p({2, 2}, 0.5);
        p(2, 1) = c.a;
        p(2, 2) = c.b;
        UniformGenerator rng;
        Array<int32_t, 1> s({10});
        EXPECT_THROW(MARKOVTP(10, 2, p.view(), 1, s.view(), rng), std::invalid_argument) << c.what;
    }
}

TEST(Markovtp, RejectsDrawsOutsideTheUnitInterval) {
    Array<double, 2> p({2, 2}, 0.5);
    Array<int32_t, 1> s({3});
    for (double bad : {0.0, 1.0, -0.5, std::nan("")}) {
        Array<double, 1> u({3}, 0.5);
        u(2) = bad;
        EXPECT_THROW(MARKOVTP(3, 2, p.view(), 1, s.view(), u.view()), std::invalid_argument) << bad;
    }
    // The last number is never used.
    Array<double, 1> u({3}, 0.5);
    u(3) = 7.0;
    EXPECT_NO_THROW(MARKOVTP(3, 2, p.view(), 1, s.view(), u.view()));
}

TEST(Markovtp, TransitionFrequenciesApproachTheMatrix) {
    const int32_t n = 5;
    const Chain c = markovar(2.0, n, 0.7, 0.5);
    const int32_t T = 200000;
    UniformGenerator rng(12345);
    const Array<int32_t, 1> s = simulate(T, c.p, 3, rng);
    Array<double, 2> moves({n, n}, 0.0);
    Array<double, 1> visits({n}, 0.0);
    // Stops at T - 1, since a move needs a successor; visits therefore counts departures, and each
    // row of shares adds up to 1.
    for (int32_t t = 1; t < T; ++t) {
        moves(s(t), s(t + 1)) += 1;
        visits(s(t)) += 1;
    }
    for (int32_t i = 1; i <= n; ++i) {
        // With 5000 departures the standard error of a share is at most 0.5 / sqrt(5000), about
        // 0.007; far fewer would make the 0.01 below too tight.
        ASSERT_GT(visits(i), 5000.0) << "state " << i;
        for (int32_t j = 1; j <= n; ++j)
            EXPECT_NEAR(moves(i, j) / visits(i), c.p(i, j), 0.01) << i << " -> " << j;
    }
}

TEST(Markovtp, SameSeedSamePathAndTNumbersDrawn) {
    const Chain c = markovar(2.0, 4, 0.3, 1.0);
    UniformGenerator a(99);
    UniformGenerator b(99);
    const Array<int32_t, 1> sa = simulate(300, c.p, 1, a);
    const Array<int32_t, 1> sb = simulate(300, c.p, 1, b);
    for (int32_t t = 1; t <= 300; ++t) EXPECT_EQ(sa(t), sb(t));
    // Skipping T = 300 numbers here puts fresh where a stands after its path, which shows how many
    // the path took.
    UniformGenerator fresh(99);
    for (int k = 0; k < 300; ++k) fresh.next();
    EXPECT_EQ(a.next(), fresh.next());
}

TEST(Markovtp, RejectsAStartOutsideTheStates) {
    Array<double, 2> p({2, 2}, 0.5);
    UniformGenerator rng;
    Array<int32_t, 1> s({10});
    EXPECT_THROW(MARKOVTP(10, 2, p.view(), 3, s.view(), rng), std::invalid_argument);
    EXPECT_THROW(MARKOVTP(10, 2, p.view(), 0, s.view(), rng), std::invalid_argument);
}

} // namespace
} // namespace olgui
