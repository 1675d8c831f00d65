/*
 * Checks a Newton search inside a box, FIXVMN, its companion FIXVMN_RESULT and the bounds test
 * CHECKBOUNDS on small systems whose steps can be worked out by hand. A system is wrapped in
 * Recorded, whose function() goes to the solver and logs each point before evaluating it. One step
 * logs the current point, then one point per Jacobian column, then the new point, so with a single
 * unknown points[2] is the first new iterate. FIXVMN reports trouble only as text on a stream,
 * which solve() collects, whereas FIXVMN_RESULT returns a status, a step count and a residual.
 */
#include "toolbox/newton_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace olgui {
namespace {

// Compared with the whole console text, so a second warning or a changed line break fails as well.
const char* const exhausted_warning =
    " Maximum number of iterations exceeded\n Returned solution may be missleaden\n";

Array<double, 1> vec(std::vector<double> v) {
    Array<double, 1> a({int32_t(v.size())});
    // Arrays count from 1 and std::vector from 0, hence the shift by one.
    for (int32_t i = 1; i <= a.extent(0); ++i) a(i) = v[i - 1];
    return a;
}

// n x 2: lower bounds, then upper bounds.
Array<double, 2> box(std::vector<double> lo, std::vector<double> hi) {
    // The row count comes from lo alone, so hi must be at least as long.
    Array<double, 2> b({int32_t(lo.size()), 2});
    for (int32_t i = 1; i <= b.extent(0); ++i) {
        b(i, 1) = lo[i - 1];
        b(i, 2) = hi[i - 1];
    }
    return b;
}

// Wraps a system and keeps every point at which the solver evaluated it.
struct Recorded {
    using System = std::function<void(Vec<const double>, Vec<double>)>;
    explicit Recorded(System s) : system(std::move(s)) {}

    System system;
    std::vector<std::vector<double>> points;

    // The returned function holds a pointer to this object, which must therefore stay in place and
    // alive for as long as the solver may call it.
    SystemFunction function() {
        return [this](int32_t m, int32_t n, Vec<const double> x, Vec<double> fx) {
            EXPECT_EQ(m, n);
            // The values are copied, as the view does not own them. Logging comes before the
            // evaluation, so a point where the system is undefined is in the list too.
            points.emplace_back(x.begin(), x.end());
            system(x, fx);
        };
    }
};

struct Outcome {
    Array<double, 1> x;
    std::string console;
};

// Runs FIXVMN with a stream of its own, so that the text belongs to this search alone. The size is
// taken from x0, and bnd must have as many rows.
Outcome solve(Recorded& rec, const Array<double, 1>& x0, const Array<double, 2>& bnd) {
    const int32_t n = x0.extent(0);
    Outcome run{Array<double, 1>({n}), ""};
    std::ostringstream out;
    FIXVMN(n, x0.view(), bnd.view(), rec.function(), run.x.view(), out);
    run.console = out.str();
    return run;
}

// The root lies inside the box, so the full step is taken without halving.
TEST(Fixvmn, LinearSystemTakesOneStep) {
    // Not symmetric, so solving with the transpose would miss; the first
    // pivot is in row 3. From 0 every difference quotient is exact.
    const double a[3][3] = {{1, 2, 0}, {0, 1, 3}, {4, 0, 1}};
    const double c[3] = {-1, 5, 6}; // root (1, -1, 2)
    Recorded rec([&](Vec<const double> x, Vec<double> fx) {
        for (int i = 0; i < 3; ++i)
            fx(i + 1) = a[i][0] * x(1) + a[i][1] * x(2) + a[i][2] * x(3) - c[i];
    });
    const Outcome run = solve(rec, vec({0, 0, 0}), box({-5, -5, -5}, {5, 5, 5}));
    EXPECT_NEAR(run.x(1), 1.0, 1e-14);
    EXPECT_NEAR(run.x(2), -1.0, 1e-14);
    EXPECT_NEAR(run.x(3), 2.0, 1e-14);
    // f(xc), one column each, f at the new point: one step.
    EXPECT_EQ(rec.points.size(), 5u);
    EXPECT_EQ(run.console, "");
}

TEST(Fixvmn, StepLeavingTheBoxIsHalvedUntilInside) {
    // From 0.05 the Newton step of x^3 - 1/8 is about 16.65; halved five
    // times it ends at about 0.5703 inside [0, 1].
    Recorded rec([](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) * x(1) * x(1) - 0.125; });
    const Outcome run = solve(rec, vec({0.05}), box({0}, {1}));
    ASSERT_GE(rec.points.size(), 3u);
    // The step is -f/f' at 0.05: f is 0.000125 - 0.125 = -0.124875 and f' is 3 * 0.0025 = 0.0075.
    // Halved four times it would still end at about 1.09, above the bound. The solver takes its
    // slope from a difference quotient, hence the margin of 1e-6 on the next line.
    const double delta = 0.124875 / 0.0075;
    EXPECT_NEAR(rec.points[2][0], 0.05 + delta / 32, 1e-6);
    EXPECT_NEAR(run.x(1), 0.5, 1e-8);
    EXPECT_EQ(run.console, "");
}

// x - 4 has no root in [0, 1]; the step of exactly 4 from 0, halved twice,
// ends exactly on the upper bound.
Recorded no_root_in_box() {
    return Recorded([](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) - 4.0; });
}

TEST(Fixvmn, PointOnABoundIsAccepted) {
    Recorded rec = no_root_in_box();
    solve(rec, vec({0}), box({0}, {1}));
    ASSERT_GE(rec.points.size(), 3u);
    // Compared exactly: 0 + 4/4 is 1 without rounding. Were a point on the bound taken as outside,
    // a third halving would give 0.5.
    EXPECT_EQ(rec.points[2][0], 1.0);
}

TEST(Fixvmn, ExhaustedLimitWarnsAndReturnsTheLastIterate) {
    Recorded rec = no_root_in_box();
    const Outcome run = solve(rec, vec({0}), box({0}, {1}));
    // From 1 the step of 3 leaves the box however often it is halved, until it is too small to
    // change x, so the iterate stays on the bound.
    EXPECT_EQ(run.x(1), 1.0);
    EXPECT_EQ(run.console, exhausted_warning);
    // 4999 steps of three evaluations each.
    EXPECT_EQ(rec.points.size(), 3u * 4999u);
}

TEST(Fixvmn, SingularJacobianKeepsTheIterate) {
    // One exact step from 0 to 1, where f is flat: no step is made from
    // there, not even the previous one again.
    Recorded rec(
        [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) < 0.5 ? 2.0 * x(1) - 2.0 : 1.0; });
    // At 0 the value is -2 and the slope 2, which gives the step to 1. There f is 1 with slope 0,
    // so the linear system has no solution; making the old step again would end at 2, still inside
    // the box.
    const Outcome run = solve(rec, vec({0}), box({0}, {2}));
    ASSERT_GE(rec.points.size(), 3u);
    EXPECT_EQ(rec.points[2][0], 1.0);
    EXPECT_EQ(run.x(1), 1.0);
    EXPECT_EQ(run.console, exhausted_warning);
}

// A NaN equals nothing, itself included, so expected values cannot be compared with it by
// EXPECT_EQ.
const double undefined = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct BoxCase {
    std::vector<double> lo, hi; // the second row is the one without a point
};

// GoogleTest finds this by the type of its argument and uses it to show the parameter of a failing
// case, so it must stay in the namespace of BoxCase.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << "x(2) in [" << c.lo[1] << ", " << c.hi[1] << ']';
}

class FixvmnBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FixvmnBox, BoundsWithoutAPointAreRefusedBeforeAnyEvaluation) {
    // Searched all the same, such a box gave back a point outside it.
    const Array<double, 2> bnd = box(GetParam().lo, GetParam().hi);
    const Array<double, 1> x0 = vec({0.5, 0.5});
    Recorded rec([](Vec<const double> x, Vec<double> fx) {
        fx(1) = x(1) - 0.25;
        fx(2) = x(2) - 0.75;
    });
    // Both entry points must refuse the box. They share one recorder, whose list has to stay empty
    // through both rounds.
    for (const bool with_result : {false, true}) {
        SCOPED_TRACE(with_result ? "FIXVMN_RESULT" : "FIXVMN");
        // Filled with a value the search would not produce, so that any write to the result before
        // the exception shows.
        Array<double, 1> x({2}, -7.0);
        std::ostringstream out;
        // Caught by hand rather than with EXPECT_THROW because the message is checked too: it has
        // to name the variable whose bounds are wrong.
        try {
            if (with_result)
                FIXVMN_RESULT(2, x0.view(), bnd.view(), rec.function(), x.view());
            else
                FIXVMN(2, x0.view(), bnd.view(), rec.function(), x.view(), out);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("x(2)"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(rec.points.empty());
        EXPECT_EQ(x(1), -7.0);
        EXPECT_EQ(out.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, FixvmnBox,
                         ::testing::Values(BoxCase{{0, 1}, {1, 0}}, BoxCase{{0, undefined}, {1, 1}},
                                           BoxCase{{0, 0}, {1, undefined}},
                                           BoxCase{{0, inf}, {1, inf}},
                                           BoxCase{{0, -inf}, {1, -inf}}));

TEST(Fixvmn, BoxOfOnePointOrWithoutEndsIsSearched) {
    Recorded rec([](Vec<const double> x, Vec<double> fx) {
        fx(1) = x(1) - 0.25;
        fx(2) = x(2) - 0.75;
    });
    // The first variable has no bounds and the second only the value 0.75. The start (5, 5) keeps
    // its first value and has its second moved to 0.75, which already solves the second equation
    // and must come back exactly.
    const Outcome run = solve(rec, vec({5, 5}), box({-inf, 0.75}, {inf, 0.75}));
    EXPECT_NEAR(run.x(1), 0.25, 1e-12);
    EXPECT_EQ(run.x(2), 0.75);
    EXPECT_EQ(run.console, "");
}

struct StartCase {
    std::vector<double> x0;
    std::vector<double> first; // where f is evaluated first
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "start";
    for (double v : c.x0) *os << ' ' << v;
}

class FixvmnStart : public ::testing::TestWithParam<StartCase> {};

// Each coordinate is moved on its own to the bound it passed: (-3, 7) starts at (0, 1), while
// (0.5, 2) keeps its 0.5. The first logged point shows this before any step is made.
TEST_P(FixvmnStart, OutsideTheBoxMovesToTheNearestPoint) {
    Recorded rec([](Vec<const double> x, Vec<double> fx) {
        fx(1) = x(1) - 0.25;
        fx(2) = x(2) - 0.75;
    });
    const Outcome run = solve(rec, vec(GetParam().x0), box({0, 0}, {1, 1}));
    ASSERT_FALSE(rec.points.empty());
    EXPECT_EQ(rec.points[0], GetParam().first);
    EXPECT_NEAR(run.x(1), 0.25, 1e-12);
    EXPECT_NEAR(run.x(2), 0.75, 1e-12);
    EXPECT_EQ(run.console, "");
}

INSTANTIATE_TEST_SUITE_P(Starts, FixvmnStart,
                         ::testing::Values(StartCase{{-3, 7}, {0, 1}},
                                           StartCase{{0.5, 2}, {0.5, 1}},
                                           StartCase{{1.5, -1e300}, {1, 0}},
                                           StartCase{{0.5, 0.5}, {0.5, 0.5}}));

TEST(Fixvmn, RejectsArraysOfAnotherSize) {
    const SystemFunction f = [](int32_t, int32_t, Vec<const double>, Vec<double>) {};
    // Only x0 has the wrong size; the result and the box fit n = 3, so the refusal can come from
    // x0 alone.
    Array<double, 1> x0({2});
    Array<double, 1> x({3});
    Array<double, 2> bnd({3, 2});
    EXPECT_THROW(FIXVMN(3, x0.view(), bnd.view(), f, x.view()), std::invalid_argument);
}

// How a search of FIXVMN_RESULT ends, and where.
struct OutcomeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    Recorded::System system;
    std::vector<double> x0, lo, hi;
    FixvmnOptions limits;
    FixvmnStatus status;
    // A step that moves nothing counts as well: the stuck cases go from 0 to 1, fail to leave 1,
    // and report 2.
    int32_t steps;
    std::vector<double> x; // where the search ends, empty: not checked
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class FixvmnOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(FixvmnOutcome, StatusStepsAndResidual) {
    const OutcomeCase& c = GetParam();
    Recorded rec(c.system);
    const Array<double, 1> x0 = vec(c.x0);
    const Array<double, 2> bnd = box(c.lo, c.hi);
    const int32_t n = x0.extent(0);
    Array<double, 1> x({n});
    ::testing::internal::CaptureStdout();
    // Standard output is captured around this call because the companion has to report through its
    // result and print nothing.
    const FixvmnResult r =
        FIXVMN_RESULT(n, x0.view(), bnd.view(), rec.function(), x.view(), c.limits);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.steps, c.steps);
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(x(int32_t(i) + 1), c.x[i]) << i;
    // The residual is that of the point returned, NaN when one value is.
    Array<double, 1> fx({n});
    // Evaluated afresh through the bare system at the point returned, to compare with the residual
    // reported.
    c.system(x.view(), fx.view());
    double largest = 0;
    for (double v : fx) largest = std::max(largest, std::abs(v));
    // std::max(largest, NaN) keeps largest, since comparing with a NaN is false, so the loop above
    // passes over undefined values and this one puts them back.
    for (double v : fx)
        if (std::isnan(v)) largest = v;
    if (std::isnan(largest)) {
        EXPECT_TRUE(std::isnan(r.residual)) << r.residual;
    } else {
        // Exact equality is meant: the same function at the same point gives the same bits. An
        // infinite residual compares equal too.
        EXPECT_EQ(r.residual, largest);
    }
    // Holds in both directions: a search ending for another reason must not have met the
    // tolerance. With a NaN residual the comparison is false, so such a case cannot count as
    // converged.
    EXPECT_EQ(r.residual <= c.limits.tolerance, c.status == FixvmnStatus::converged);
}

// The default limits, for the cases that do not set their own.
const FixvmnOptions specified{};

// x1 - 1 = 0 and log x2 + 5 x1^2 = 0: the first full step from (0.5, 0.5)
// takes x2 below 0, inside the box, where the logarithm is undefined.
void log_system(Vec<const double> x, Vec<double> fx) {
    // At (0.5, 0.5) the values are -0.5 and about 0.557, and the Jacobian rows are (1, 0) and (5,
    // 2). The step is 0.5 in x1 and -(0.557 + 2.5) / 2, about -1.528, in x2, which ends near (1,
    // -1.028). That is within the bounds of -10 and 10, so nothing halves it.
    fx(1) = x(1) - 1;
    fx(2) = std::log(x(2)) + 5 * x(1) * x(1);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, FixvmnOutcome,
    ::testing::Values(
        OutcomeCase{"linear",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = 2 * x(1) - 1; },
                    {0},
                    {-1},
                    {1},
                    specified,
                    FixvmnStatus::converged,
                    1,
                    {}},
        // No root: the iterates wander through the box without settling.
        OutcomeCase{"no_root",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) * x(1) + 1; },
                    {0.5},
                    {-10},
                    {10},
                    FixvmnOptions{.max_iterations = 50},
                    FixvmnStatus::limit,
                    49,
                    {}},
        // A looser tolerance ends the same search sooner: the iterates are
        // about 0.5703 (a step halved five times), 0.508, 0.5001, 0.5000000.
        OutcomeCase{"cubic_default",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) * x(1) * x(1) - 0.125; },
                    {0.05},
                    {0},
                    {1},
                    specified,
                    FixvmnStatus::converged,
                    5,
                    {}},
        OutcomeCase{"cubic_loose",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) * x(1) * x(1) - 0.125; },
                    {0.05},
                    {0},
                    {1},
                    FixvmnOptions{.tolerance = 1e-2},
                    FixvmnStatus::converged,
                    2,
                    {}},
        OutcomeCase{"log_undefined_after_a_step",
                    log_system,
                    {0.5, 0.5},
                    {-10, -10},
                    {10, 10},
                    specified,
                    FixvmnStatus::not_finite,
                    1,
                    {}},
        OutcomeCase{"undefined_start",
                    log_system,
                    {0.5, undefined},
                    {-10, -10},
                    {10, 10},
                    specified,
                    FixvmnStatus::not_finite,
                    0,
                    {}},
        OutcomeCase{"infinite_at_the_start",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = 1 / x(1); },
                    {0},
                    {0},
                    {1},
                    specified,
                    FixvmnStatus::not_finite,
                    0,
                    {0}},
        // Finite at the start, undefined a difference step above it: no
        // step can be formed, and the search stays at the start.
        OutcomeCase{"undefined_slope",
                    [](Vec<const double> x, Vec<double> fx) {
                        // The start 0.25 is the last point with a value, -0.75, so the difference
                        // quotient taken just above it is NaN.
                        fx(1) = x(1) <= 0.25 ? x(1) - 1 : std::nan("");
                    },
                    {0.25},
                    {0},
                    {1},
                    specified,
                    FixvmnStatus::not_finite,
                    0,
                    {0.25}},
        // On the bound 1 the step towards 4 is halved to nothing.
        OutcomeCase{"halved_to_nothing",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) - 4.0; },
                    {0},
                    {0},
                    {1},
                    specified,
                    FixvmnStatus::stuck,
                    2,
                    {1.0}},
        OutcomeCase{"singular_jacobian",
                    [](Vec<const double> x, Vec<double> fx) {
                        // The same function as in SingularJacobianKeepsTheIterate, here ending
                        // with a status instead of running to the limit.
                        fx(1) = x(1) < 0.5 ? 2.0 * x(1) - 2.0 : 1.0;
                    },
                    {0},
                    {0},
                    {2},
                    specified,
                    FixvmnStatus::stuck,
                    2,
                    {1.0}},
        // The tolerance can be met at once; a step is made all the same.
        OutcomeCase{"tolerance_above_the_start",
                    [](Vec<const double> x, Vec<double> fx) { fx(1) = x(1) - 0.5; },
                    {0},
                    {-1},
                    {1},
                    FixvmnOptions{.tolerance = 10},
                    FixvmnStatus::converged,
                    1,
                    {0.5}}),
    [](const auto& info) { return info.param.name; });

TEST(Fixvmn, UndefinedResidualIsNeverSuccess) {
    // The specified search ends here as if it had converged, silently.
    Recorded rec(log_system);
    // The undefined logarithm has to bring the same warning as an exhausted search. The point
    // returned is the one where it failed: x1 has reached its root 1 and x2 is negative.
    const Outcome after_step = solve(rec, vec({0.5, 0.5}), box({-10, -10}, {10, 10}));
    EXPECT_EQ(after_step.console, exhausted_warning);
    EXPECT_EQ(after_step.x(1), 1.0);
    EXPECT_LT(after_step.x(2), 0.0);
    // Here the NaN is in the start itself and enters both equations through x1.
    Recorded from_nan(log_system);
    EXPECT_EQ(solve(from_nan, vec({undefined, 0.5}), box({-10, -10}, {10, 10})).console,
              exhausted_warning);
}

TEST(Fixvmn, StuckSearchStopsInTheCompanionOnly) {
    // FIXVMN repeats the step that goes nowhere to the limit, as specified.
    Recorded rec = no_root_in_box();
    Array<double, 1> x({1});
    // The temporaries behind the two views live until the end of this full expression, so they
    // outlast the call but must not be used after it.
    const FixvmnResult r =
        FIXVMN_RESULT(1, vec({0}).view(), box({0}, {1}).view(), rec.function(), x.view());
    EXPECT_EQ(r.status, FixvmnStatus::stuck);
    // Two steps of three evaluations: the first goes from 0 to 1, the second finds that nothing is
    // left of its step. FIXVMN makes 3 * 4999 evaluations on the same system.
    EXPECT_EQ(rec.points.size(), 6u);
}

TEST(Fixvmn, RejectsLimitsWithoutMeaning) {
    Recorded rec([](Vec<const double> x, Vec<double> fx) { fx(1) = x(1); });
    const Array<double, 1> x0 = vec({0.5});
    const Array<double, 2> bnd = box({0}, {1});
    Array<double, 1> x({1});
    // A limit of 50 allows 49 steps, as the no_root case shows, so a limit of 1 would allow none
    // and is refused like a negative one. A NaN tolerance could never be met.
    for (const FixvmnOptions& limits :
         {FixvmnOptions{.tolerance = -1e-8}, FixvmnOptions{.tolerance = undefined},
          FixvmnOptions{.max_iterations = 1}, FixvmnOptions{.max_iterations = -5}}) {
        EXPECT_THROW(FIXVMN_RESULT(1, x0.view(), bnd.view(), rec.function(), x.view(), limits),
                     std::invalid_argument);
    }
    // The arrays have the sizes that n = 0 asks for, so it is the empty system itself that is
    // refused and not a mismatch.
    Array<double, 1> none({0});
    Array<double, 2> no_box({0, 2});
    EXPECT_THROW(FIXVMN(0, none.view(), no_box.view(), rec.function(), none.view()),
                 std::invalid_argument);
    // One recorder served all the calls above, so this covers each of them: limits and sizes are
    // checked before the system is evaluated.
    EXPECT_TRUE(rec.points.empty());
}

struct BoundsCase {
    double x1, x2;
    bool outside;
};

// Seventeen digits tell any two doubles apart. With the default six, the value just above -1 would
// print as -1 and a failure would look like the case on the bound.
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << std::setprecision(17) << '(' << c.x1 << ", " << c.x2 << ')';
}

class Checkbounds : public ::testing::TestWithParam<BoundsCase> {};

// CHECKBOUNDS returns true when a value lies outside. The box has different bounds in each row, so
// mixing up rows or columns would show.
TEST_P(Checkbounds, ValuesOnABoundAreInside) {
    // x1 in [0, 1], x2 in [-2, -1].
    const Array<double, 2> bnd = box({0, -2}, {1, -1});
    const Array<double, 1> x = vec({GetParam().x1, GetParam().x2});
    EXPECT_EQ(CHECKBOUNDS(2, x.view(), bnd.view()), GetParam().outside);
}

// The doubles next to the bounds on their outer side: about -4.9e-324 below 0 and about 1.1e-16
// above -1. Even a tiny margin in the comparison would wrongly take them as inside.
const double below0 = std::nextafter(0.0, -1.0);
const double abovem1 = std::nextafter(-1.0, 0.0);

// Two corners with both values on a bound, a third corner and an inner point are inside. The other
// four each cross a different bound, two by a single double and two by a whole unit, while the
// other variable stays inside.
INSTANTIATE_TEST_SUITE_P(Points, Checkbounds,
                         ::testing::Values(BoundsCase{0, -2, false}, BoundsCase{1, -1, false},
                                           BoundsCase{0, -1, false}, BoundsCase{0.5, -1.5, false},
                                           BoundsCase{below0, -1.5, true},
                                           BoundsCase{0.5, abovem1, true},
                                           BoundsCase{2, -1.5, true}, BoundsCase{0.5, -3, true}));

} // namespace
} // namespace olgui
