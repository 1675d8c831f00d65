#include "toolbox/fixpmn.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace olgui {
namespace {

using Fn = std::function<double(double)>;

// f, and what the search did with it.
struct Probe {
    Fn f;
    int64_t calls = 0;
    double last_arg = std::nan("");
    double operator()(double x) {
        ++calls;
        last_arg = x;
        return f(x);
    }
};

// Every step evaluates f four times and halves one factor at a time.
constexpr FixpmnSettings plain{
    .reuse_value = false, .fast_halving = false, .skip_cycles = false, .skip_flat = false};

// Each combination of the shortcuts, all of which must leave every iterate
// as the plain search has it.
std::vector<FixpmnSettings> all_shortcut_combinations() {
    std::vector<FixpmnSettings> all;
    for (int bits = 0; bits < 16; ++bits)
        all.push_back({.reuse_value = (bits & 1) != 0,
                       .fast_halving = (bits & 2) != 0,
                       .skip_cycles = (bits & 4) != 0,
                       .skip_flat = (bits & 8) != 0});
    return all;
}

TEST(Fixpmn, StraightLineIsSolvedInOneStep) {
    Probe p{[](double x) { return x - 0.5; }};
    double x = 0;
    FIXPMN(0.3, {0.0, 1.0}, std::ref(p), x, plain);
    EXPECT_NEAR(x, 0.5, 1e-14);
    EXPECT_EQ(p.calls, 4);

    FixpmnPath path;
    FIXPMN(
        0.3, {0.0, 1.0}, [](double v) { return v - 0.5; }, x, {}, &path);
    EXPECT_NEAR(x, 0.5, 1e-14);
    EXPECT_EQ(path.steps, 1);
}

// Functions whose absolute value stays above the tolerance on the bounds:
// some wander without repeating, some run into a cycle of iterates, some
// freeze on a bound.
struct NoRoot {
    std::string name;
    Fn f;
    double x0, lo, hi;
    int32_t period; // of the cycle the iterates run into, 0 if none
};

void PrintTo(const NoRoot& c, std::ostream* os) {
    *os << c.name;
}

class FixpmnNoRoot : public ::testing::TestWithParam<NoRoot> {};

TEST_P(FixpmnNoRoot, RunsAllStepsQuietlyAndKeepsTheLastIterate) {
    const NoRoot& c = GetParam();
    Probe p{c.f};
    double full = 0;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    FIXPMN(c.x0, {c.lo, c.hi}, std::ref(p), full, plain);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.calls, 4 * 999);
    // The last evaluation is at the last accepted iterate.
    EXPECT_EQ(full, p.last_arg);
    EXPECT_GE(full, c.lo);
    EXPECT_LE(full, c.hi);

    for (const FixpmnSettings& s : all_shortcut_combinations()) {
        SCOPED_TRACE(::testing::Message() << "reuse " << s.reuse_value << ", halving "
                                          << s.fast_halving << ", skip " << s.skip_cycles);
        FixpmnPath path;
        double x = 0;
        FIXPMN(c.x0, {c.lo, c.hi}, c.f, x, s, &path);
        EXPECT_EQ(x, full);
        if (s.skip_cycles) {
            EXPECT_EQ(path.period, c.period);
            if (c.period == 0) {
                EXPECT_EQ(path.steps, 999);
            }
        }
    }
}

// A function that always has someone to share its evaluations with; here
// they are done in turn, in an order of their own.
struct Sharing {
    Fn f;
    mutable int64_t batches = 0;
    double operator()(double x) const { return f(x); }
    bool share_work() const { return true; }
    void evaluate_together(const double* x, double* v, int32_t n) const {
        ++batches;
        for (int32_t i = n - 1; i >= 0; --i) v[i] = f(x[i]);
    }
};

TEST_P(FixpmnNoRoot, SharingEvaluationsOutLeavesEveryIterate) {
    const NoRoot& c = GetParam();
    for (const FixpmnSettings& s : all_shortcut_combinations()) {
        SCOPED_TRACE(::testing::Message() << "reuse " << s.reuse_value << ", halving "
                                          << s.fast_halving << ", skip " << s.skip_cycles);
        FixpmnPath alone, shared;
        double x_alone = 0, x_shared = 0;
        FIXPMN(c.x0, {c.lo, c.hi}, c.f, x_alone, s, &alone);
        const Sharing f{c.f};
        FIXPMN(c.x0, {c.lo, c.hi}, f, x_shared, s, &shared);
        EXPECT_EQ(x_shared, x_alone);
        ASSERT_EQ(shared.steps, alone.steps);
        for (int32_t i = 0; i <= alone.steps; ++i) ASSERT_EQ(shared.x[i], alone.x[i]) << i;
        // Only a search that remembers values can use values worked out ahead.
        EXPECT_EQ(f.batches > 0, s.reuse_value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, FixpmnNoRoot,
    ::testing::Values(NoRoot{"parabola", [](double x) { return x * x + 1; }, 0.5, -2, 2, 0},
                      // Two iterates alternate; the search ends on the first or
                      // the second depending on where the cycle starts.
                      NoRoot{"cubic_ends_high", [](double x) { return x * x * x - 2 * x + 2; }, 0.1,
                             -0.5, 1.5, 2},
                      NoRoot{"cubic_ends_low", [](double x) { return x * x * x - 2 * x + 2; }, 0.2,
                             -0.5, 1.5, 2},
                      NoRoot{"long_cycle", [](double x) { return std::sqrt(std::fabs(x)) + 0.1; },
                             0.7, -2, 2, 36},
                      NoRoot{"freeze_high", [](double x) { return x - 2; }, 0.5, 0, 1.25, 1},
                      NoRoot{"freeze_at_zero", [](double x) { return x + 1; }, 0.5, 0, 1, 1},
                      NoRoot{"cosine", [](double x) { return std::cos(x) + 1.5; }, 0.3, -3, 3, 1}),
    [](const auto& info) { return info.param.name; });

// From 0.5, f(x) = x - 2 gives the exact step 1.5 and f(x) = x + 2 the
// exact step -2.5, so the halved trial points are exact too.
struct Halving {
    double offset; // f(x) = x + offset
    double lo, hi;
    double first_iterate;
};

TEST(Fixpmn, StepOutOfTheBoundsIsHalvedAndABoundIsAdmissible) {
    const std::vector<Halving> cases = {
        {-2, 0, 1.5, 1.25},   // 2 is out, 1.25 is in: halved, not clipped
        {-2, 0, 1.25, 1.25},  // 1.25 lies on the bound
        {-2, 0, 1.2, 0.875},  // halved twice
        {2, -0.75, 1, -0.75}, // on the lower bound after three halvings
        {2, -0.5, 1, -0.125}, // -0.75 is out, -0.125 is in
    };
    for (const Halving& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "offset " << c.offset << " on [" << c.lo << ", " << c.hi << "]");
        FixpmnPath path;
        double x = 0;
        FIXPMN(
            0.5, {c.lo, c.hi}, [&](double v) { return v + c.offset; }, x, {}, &path);
        ASSERT_GE(path.steps, 1);
        EXPECT_EQ(path.x[1], c.first_iterate);
    }
}

// A residual that pushes the iterates down to the bound 0 and is exactly
// constant just above it, and says so.
struct Ramp {
    mutable int64_t calls = 0;
    double operator()(double x) const {
        ++calls;
        return x < 1e-12 ? 0.3 : 0.3 + 50 * x;
    }
    bool constant_on(double lo, double hi, double& v) const {
        if (!(lo > 0 && hi < 1e-12)) return false;
        v = 0.3;
        return true;
    }
};

TEST(Fixpmn, ConstantStretchesBeforeABoundAreCrossedWithoutEvaluations) {
    Ramp plain_f;
    double full = 0;
    FIXPMN(0.5, {0.0, 1.0}, plain_f, full, plain);
    EXPECT_EQ(plain_f.calls, 4 * 999);
    for (const FixpmnSettings& s : all_shortcut_combinations()) {
        Ramp f;
        FixpmnPath path;
        double x = -1;
        FIXPMN(0.5, {0.0, 1.0}, f, x, s, &path);
        EXPECT_EQ(x, full);
        EXPECT_TRUE(path.exhausted);
        if (s.skip_flat && s.reuse_value) {
            EXPECT_LT(f.calls, 300);
        }
    }
}

// The ramp above, pushing to the lower bound of [0, 1] or to the upper
// bound of [-1, 0] (near 1 the iterates would land on the bound itself),
// with constancy that f can prove only on stretches ending at least
// `provable` away from the bound (never, when that is infinite).
struct Slope {
    std::string name;
    bool up;
    double provable;
};

void PrintTo(const Slope& c, std::ostream* os) {
    *os << c.name;
}

struct SlopeFunction {
    Slope c;
    double distance(double x) const { return c.up ? -x : x; } // to the bound 0
    double operator()(double x) const {
        // Another value on the bound itself, which no stretch may reach.
        const double d = distance(x);
        if (d == 0) return 0.7;
        return d < 1e-12 ? 0.3 : 0.3 + 50 * d;
    }
    bool constant_on(double lo, double hi, double& v) const {
        const double near = std::min(distance(lo), distance(hi));
        const double far = std::max(distance(lo), distance(hi));
        if (!(near > 0 && far < 1e-12 && near >= c.provable)) return false;
        v = 0.3;
        return true;
    }
};

class FixpmnFlat : public ::testing::TestWithParam<Slope> {};

TEST_P(FixpmnFlat, EveryWayOfCrossingLeavesTheIterates) {
    const SlopeFunction f{GetParam()};
    const double x0 = f.c.up ? -0.5 : 0.5;
    const std::array<double, 2> bnd = f.c.up ? std::array{-1.0, 0.0} : std::array{0.0, 1.0};
    FixpmnPath reference;
    double full = 0;
    FIXPMN(x0, bnd, f, full, plain, &reference);
    for (const FixpmnSettings& s : all_shortcut_combinations()) {
        SCOPED_TRACE(::testing::Message()
                     << "reuse " << s.reuse_value << ", halving " << s.fast_halving << ", skip "
                     << s.skip_cycles << ", flat " << s.skip_flat);
        FixpmnPath path;
        double x = -1;
        FIXPMN(x0, bnd, f, x, s, &path);
        EXPECT_EQ(x, full);
        EXPECT_EQ(path.exhausted, reference.exhausted);
        if (!s.skip_cycles) {
            ASSERT_EQ(path.steps, reference.steps);
            for (int32_t i = 0; i <= path.steps; ++i) ASSERT_EQ(path.x[i], reference.x[i]) << i;
        }
        EXPECT_EQ(path.flat_checks > 0, s.skip_flat);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, FixpmnFlat,
    ::testing::Values(Slope{"down_to_0", false, 0}, Slope{"up_to_0", true, 0},
                      Slope{"down_narrow_stretches_only", false, 1e-200},
                      Slope{"down_never_provable", false, std::numeric_limits<double>::infinity()},
                      Slope{"up_never_provable", true, std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return info.param.name; });

TEST(Fixpmn, StartOutsideTheBoundsOrAtZeroMovesToTheMidpoint) {
    struct Start {
        double x0, lo, hi, used;
    };
    const std::vector<Start> cases = {
        {5.0, 0.0, 1.0, 0.5},   {-1.0, 0.2, 0.6, 0.4},         {0.0, -1.0, 3.0, 1.0},
        {0.0, 0.0, 1.0, 0.5},   {0.2, 0.2, 0.6, 0.2},          {0.6, 0.2, 0.6, 0.6},
        {0.35, 0.2, 0.6, 0.35}, {std::nan(""), 0.2, 0.6, 0.4}, // an undefined start is not inside
                                                               // either
    };
    // A residual that is nowhere defined ends the search where it starts.
    for (const Start& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "x0 " << c.x0 << " on [" << c.lo << ", " << c.hi << "]");
        double x = -99;
        FIXPMN(
            c.x0, {c.lo, c.hi}, [](double) { return std::nan(""); }, x);
        EXPECT_EQ(x, c.used);
    }
}

TEST(Fixpmn, StepThatIsNotANumberReturnsTheCurrentIterate) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string what;
        Fn f;
        double x;
    };
    const std::vector<Case> cases = {
        {"zero slope", [](double) { return 1.0; }, 0.5},
        {"infinite residual", [=](double) { return inf; }, 0.5},
        {"slope not a number", [](double) { return std::nan(""); }, 0.5},
        // The first step reaches 1.25; the residual is undefined just above.
        {"after a step", [](double v) { return v <= 1.252 ? v - 2 : std::nan(""); }, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FixpmnSettings s : {FixpmnSettings{}, plain}) {
            double x = -99;
            FixpmnPath path;
            FIXPMN(0.5, {0.0, 1.5}, c.f, x, s, &path);
            EXPECT_EQ(x, c.x);
        }
    }
}

// The summary says how each search ended, with the root FIXPMN finds, the
// steps the plain search makes and what the evaluations cost, whichever
// shortcuts are on.
TEST(Fixpmn, TheSummaryTellsHowTheSearchEnded) {
    struct Case {
        const char* what;
        Fn f;
        double x0;
        FixpmnStatus status;
        int32_t steps;
    };
    const std::vector<Case> cases = {
        {"a straight line", [](double x) { return x - 0.5; }, 0.3, FixpmnStatus::converged, 1},
        {"never near zero", [](double x) { return 1 + x; }, 0.3, FixpmnStatus::limit, 999},
        {"flat, no slope", [](double) { return 1.0; }, 0.3, FixpmnStatus::no_step, 0},
        {"undefined past the start",
         [](double x) { return x < 0.35 ? x - 0.5 : std::numeric_limits<double>::quiet_NaN(); },
         0.3, FixpmnStatus::undefined, 1},
    };
    for (const Case& c : cases)
        for (const FixpmnSettings& s : all_shortcut_combinations()) {
            SCOPED_TRACE(c.what);
            double x = 0;
            FIXPMN(c.x0, {0.0, 1.0}, c.f, x, plain);
            const FixpmnResult r = FIXPMN_RESULT(c.x0, {0.0, 1.0}, c.f, s);
            EXPECT_EQ(std::bit_cast<uint64_t>(r.root), std::bit_cast<uint64_t>(x));
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.steps, c.steps);
            EXPECT_GT(r.evaluations, 0);
            EXPECT_LE(r.evaluations, 4 * std::max(1, c.steps) + 1);
        }
}

} // namespace
} // namespace olgui
