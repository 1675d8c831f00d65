#include "app/unique_check.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace olgui {
namespace {

Trial at(double knew, bool converged = true, double tau = 0.26) {
    Trial t;
    t.converged = converged;
    t.point = {knew, 0.19, 0.3, tau, 0.01};
    return t;
}

// Solves that met the tolerance at one point, up to the separation, are
// one point; those that did not meet it are none.
TEST(UniqueCheck, GroupsTheSolvesByTheFixedPointTheyFound) {
    const struct {
        const char* what;
        std::vector<Trial> trials;
        std::vector<std::size_t> sizes; // of the points found, in order
    } cases[] = {
        {"one point", {at(1.5), at(1.5 * (1 + 1e-7)), at(1.5 * (1 - 1e-7))}, {3}},
        {"two points", {at(1.50021), at(1.39347), at(1.50021)}, {2, 1}},
        {"another tax rate", {at(1.5), at(1.5, true, 0.27)}, {1, 1}},
        {"a solve short of the tolerance", {at(1.5), at(1.39, false)}, {1}},
        {"none met it", {at(1.5, false), at(1.39, false)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = distinct_points(c.trials, 1e-6);
        std::vector<std::size_t> sizes;
        for (const auto& p : points) sizes.push_back(p.size());
        EXPECT_EQ(sizes, c.sizes);
    }
}

// The last line says how many solves met the tolerance when they found one
// point: the others may have been on their way to another.
TEST(UniqueCheck, SaysHowManySolvesMetTheTolerance) {
    const struct {
        std::vector<Trial> trials;
        std::string verdict;
    } cases[] = {
        {{at(1.5), at(1.5), at(1.5)}, "one fixed point, found by all 3 solves"},
        {{at(1.5), at(1.2, false), at(1.5), at(1.9, false)},
         "one fixed point among the 2 of 4 solves that met the tolerance; those that did not may "
         "have been near another"},
        {{at(1.5, false), at(1.4, false)}, "no solve met the tolerance"},
        {{at(1.5), at(1.4), at(1.3, false)},
         "2 distinct fixed points on these grids: which one a run finds depends on how it is "
         "solved, and so do the results and any welfare comparison"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verdict);
        EXPECT_EQ(unique_verdict(distinct_points(c.trials, 1e-6), c.trials), c.verdict);
    }
}

} // namespace
} // namespace olgui
