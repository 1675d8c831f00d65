// Brent's method on toy functions: it finds roots of smooth functions in
// few evaluations without ever leaving the bracket, closes in on a jump
// across zero, and never ends on a value that may not end it.
#include "toolbox/bracket_root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace olgui {
namespace {

// The function, with every point the search asked for.
struct Recorded {
    std::function<double(double)> g;
    std::function<bool(double)> may_end = [](double) { return true; };
    std::vector<double> xs = {};
    RootValue operator()(double x) {
        xs.push_back(x);
        return {g(x), may_end(x)};
    }
};

BracketResult search(Recorded& f, double a, double b, const BracketOptions& limits) {
    const RootValue fa{f.g(a), f.may_end(a)}, fb{f.g(b), f.may_end(b)};
    return brent_root(std::ref(f), a, fa, b, fb, limits);
}

TEST(BrentRoot, FindsTheRootsOfSmoothFunctionsInsideTheBracketInFewEvaluations) {
    const struct {
        const char* name;
        std::function<double(double)> g;
        double a, b, root;
        int most; // evaluations
    } cases[] = {
        {"cubic", [](double x) { return x * x * x - 2 * x - 5; }, 2, 3, 2.0945514815423265, 10},
        {"cos x - x", [](double x) { return std::cos(x) - x; }, 0, 1, 0.7390851332151607, 8},
        {"exp, ends reversed", [](double x) { return std::exp(x) - 2; }, 3, -1, std::log(2.0), 10},
        {"steep", [](double x) { return std::tanh(50 * (x - 0.3)); }, 0, 1, 0.3, 16},
        {"root at an end's side", [](double x) { return x * x - 1e-6; }, 0, 10, 1e-3, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded f{c.g};
        const BracketResult r = search(f, c.a, c.b, {1e-12, 0, 100});
        EXPECT_EQ(r.status, BracketStatus::converged);
        EXPECT_LE(std::abs(r.f), 1e-12);
        EXPECT_NEAR(r.x, c.root, 1e-9);
        EXPECT_LE(r.evaluations, c.most);
        EXPECT_EQ(r.evaluations, int(f.xs.size()));
        for (const double x : f.xs) {
            EXPECT_GT(x, std::min(c.a, c.b));
            EXPECT_LT(x, std::max(c.a, c.b));
        }
    }
}

// A sign change with no root: the search narrows the bracket around the
// jump to the x tolerance and says so, the jump between its ends.
TEST(BrentRoot, ClosesTheBracketAroundAJumpAcrossZero) {
    Recorded f{[](double x) { return x < 0.3 ? -1.0 - x : 1.0 + x; }};
    const BracketResult r = search(f, 0, 1, {1e-8, 1e-6, 200});
    EXPECT_EQ(r.status, BracketStatus::closed);
    EXPECT_LE(std::abs(r.x - r.other), 1e-6 + 1e-15);
    EXPECT_LE(std::min(r.x, r.other), 0.3);
    EXPECT_GE(std::max(r.x, r.other), 0.3);
    EXPECT_LT(r.f * r.f_other, 0);
    EXPECT_LE(r.evaluations, 25); // bisection's 20, a few more for the secant's tries
}

// Values known only roughly guide the search but never end it: near the
// root every value is rough here, so it runs until the bracket is closed.
TEST(BrentRoot, ARoughValueWithinTheToleranceDoesNotEndTheSearch) {
    Recorded f{[](double x) { return x - 0.4; }, [](double x) { return std::abs(x - 0.4) > 1e-3; }};
    const BracketResult r = search(f, 0, 1, {1e-2, 1e-9, 100});
    EXPECT_EQ(r.status, BracketStatus::closed);
    EXPECT_NEAR(r.x, 0.4, 1e-9);
    // A rough value within 1e-2 may be met on the way, an exact one too,
    // but only a value that may end it ends it.
    Recorded g{[](double x) { return x - 0.4; },
               [](double x) { return std::abs(x - 0.4) > 1e-3 || std::abs(x - 0.4) < 1e-6; }};
    const BracketResult s = search(g, 0, 1, {1e-2, 0, 100});
    EXPECT_EQ(s.status, BracketStatus::converged);
    EXPECT_LT(std::abs(s.x - 0.4), 1e-6);
}

// A value that may end the search ends it as soon as it is made, even
// when the other end of the bracket holds a smaller rough one.
TEST(BrentRoot, EndsAtAValueWithinTheToleranceThoughARougherOneIsSmaller) {
    for (const double tol : {1e-2, 1e-3, 1e-4}) {
        SCOPED_TRACE(tol);
        Recorded f{[](double x) { return x < 0.4 ? x - 0.4 : 0.01 * (x - 0.4); },
                   [](double x) { return x < 0.4; }};
        const BracketResult r = search(f, 0, 1, {tol, tol / 2, 100});
        EXPECT_EQ(r.status, BracketStatus::converged);
        EXPECT_LT(r.x, 0.4);
        EXPECT_LE(std::abs(r.f), tol);
    }
}

TEST(BrentRoot, SaysWhatEndsASearchWithoutARoot) {
    {
        Recorded f{[](double x) { return x * x + 1; }};
        const BracketResult r = search(f, -1, 3, {1e-10, 0, 100});
        EXPECT_EQ(r.status, BracketStatus::no_sign_change);
        EXPECT_EQ(r.x, -1); // the end of the smaller value
        EXPECT_EQ(r.evaluations, 0);
    }
    // A value that is not finite inside: an infinite one would lead the
    // steps after it to NaN without a word.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(bad);
        Recorded f{[bad](double x) { return x > 0.45 && x < 0.55 ? bad : x - 0.5; }};
        const BracketResult r = search(f, 0, 1, {1e-10, 0, 100});
        EXPECT_EQ(r.status, BracketStatus::not_finite);
        EXPECT_FALSE(std::isfinite(r.f));
        EXPECT_GT(r.x, 0.45);
        EXPECT_LT(r.x, 0.55);
    }
    {
        Recorded f{[](double x) { return x * x * x - 0.3; }};
        const BracketResult r = search(f, 0, 1, {0, 0, 3});
        EXPECT_EQ(r.status, BracketStatus::limit);
        EXPECT_EQ(r.evaluations, 3);
    }
}

TEST(BrentRoot, RefusesBracketsAndLimitsThatHoldNoSearch) {
    Recorded f{[](double x) { return x; }};
    EXPECT_THROW(search(f, 1, 1, {}), std::invalid_argument);
    EXPECT_THROW(search(f, 0, INFINITY, {}), std::invalid_argument);
    EXPECT_THROW(search(f, -1, 1, {-1, 0, 10}), std::invalid_argument);
    EXPECT_THROW(search(f, -1, 1, {0, NAN, 10}), std::invalid_argument);
    EXPECT_THROW(search(f, -1, 1, {0, 0, -1}), std::invalid_argument);
}

} // namespace
} // namespace olgui
