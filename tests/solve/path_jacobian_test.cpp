// The Jacobian of a path's implied aggregates, formed from one backward
// pass per kind of guess, against the path itself: each column is what
// moving one period's guess does to a whole path of periods solved and
// moved forward as a transition does, to the accuracy of the step.
#include "solve/path_jacobian.hpp"

#include "end_to_end.hpp"
#include "solve/transition_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace olgui {
namespace {

using testing::ScratchDir;

// The small case on a smaller grid, iterated a fixed count of times so
// that its arrays are those of the iteration its results are of.
SteadyState steady_state(const std::filesystem::path& dir, int32_t threads) {
    testing::copy_case("small", dir);
    RunOptions o;
    o.inputs.parameter_file = (dir / "Parameter.txt").string();
    o.inputs.profile_file = (dir / "germanprod.txt").string();
    o.report_file.clear();
    o.inputs.overrides = {{"nk", "16"}, {"nl", "3"}};
    o.solve.iterations = 150;
    o.solve.assets = AssetChoice::continuous;
    o.solve.settings.threads = threads;
    SteadyState s;
    Console quiet(nullptr);
    std::ostringstream notices;
    run(s, o, quiet, notices);
    return s;
}

// The implied values of every period of a path at `guesses` that starts
// and ends in the steady state `s`.
std::vector<Aggregates> path_at(const SteadyState& s, const std::vector<Guesses>& guesses) {
    const int32_t periods = static_cast<int32_t>(guesses.size());
    TransitionPath path(s.par, s.par, s.grid, s.households, s.result.prices, s.dist, periods, 1,
                        s.settings);
    TransitionResult out;
    WorkCounters counters;
    path.iterate(guesses, out, counters);
    std::vector<Aggregates> a;
    for (const PathPeriod& p : out.path) a.push_back(p.agg);
    return a;
}

TEST(PathJacobian, ColumnsAreThoseOfThePathItself) {
    ScratchDir dir;
    const SteadyState s = steady_state(dir.path(), 4);
    const int32_t periods = 70;
    PathJacobianOptions options;
    options.settings = s.settings;
    const PathJacobian jac = path_jacobian(s, periods, options);
    const std::vector<Guesses> still(std::size_t(periods), s.result.used);
    const std::vector<Aggregates> h0 = path_at(s, still);
    for (const GuessKind i : jac.kinds()) {
        if (!feeds_back(i)) continue;
        // A late period: its guess reaches back the 59 periods a household
        // looks ahead, and on through the distribution to the path's end.
        for (const int32_t period : {62}) {
            std::vector<Guesses> moved = still;
            double& g = guess_of(moved[std::size_t(period - 1)], i);
            const double step = i == GuessKind::kbar || i == GuessKind::nbar
                                    ? options.relative_step * std::abs(g)
                                    : options.absolute_step;
            g += step;
            const std::vector<Aggregates> h1 = path_at(s, moved);
            for (const GuessKind c : jac.kinds()) {
                double largest = 0;
                std::vector<double> column(static_cast<std::size_t>(periods));
                for (int32_t t = 1; t <= periods; ++t) {
                    column[std::size_t(t - 1)] = (implied_of(h1[std::size_t(t - 1)], c) -
                                                  implied_of(h0[std::size_t(t - 1)], c)) /
                                                 step;
                    largest = std::max(largest, std::abs(column[std::size_t(t - 1)]));
                }
                // The difference of the two is of the order of the step: the
                // path's own differences see the curvature of the
                // aggregation, the Jacobian its slope at the steady state.
                for (int32_t t = 1; t <= periods; ++t)
                    EXPECT_NEAR(jac(c, t, i, period), column[std::size_t(t - 1)],
                                1e-3 * largest + 1e-9)
                        << "implied " << int(c) << " of period " << t << ", guess " << int(i)
                        << " of period " << period;
            }
        }
    }
}

} // namespace
} // namespace olgui
