// The Jacobian of a path's implied aggregates, formed from one backward
// pass per kind of guess, against the path itself: each column is what
// moving one period's guess does to a whole path of periods solved and
// moved forward as a transition does, to the accuracy of the step.
#include "solve/path_jacobian.hpp"

#include "end_to_end.hpp"
#include "solve/newton_path.hpp"
#include "solve/path_unknowns.hpp"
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
    TransitionPath path(s.par, s.par, s.grid, s.households, s.result.used, s.result.prices, s.dist,
                        periods, 1, s.settings);
    TransitionResult out;
    WorkCounters counters;
    path.iterate(guesses, out, counters);
    std::vector<Aggregates> a;
    for (const PathPeriod& p : out.path) a.push_back(p.agg);
    return a;
}

constexpr int32_t periods = 70;

PathJacobianOptions jacobian_options(const SteadyState& s) {
    PathJacobianOptions o;
    o.settings = s.settings;
    return o;
}

// One steady state and its path's Jacobian for all the tests: they take a
// while.
class AroundASteadyState : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        state_ = new SteadyState(steady_state(dir_->path(), 4));
        jacobian_ = new PathJacobian(path_jacobian(*state_, periods, jacobian_options(*state_)));
    }
    static void TearDownTestSuite() {
        delete jacobian_;
        delete state_;
        delete dir_;
    }
    static ScratchDir* dir_;
    static SteadyState* state_;
    static PathJacobian* jacobian_;
};

ScratchDir* AroundASteadyState::dir_ = nullptr;
SteadyState* AroundASteadyState::state_ = nullptr;
PathJacobian* AroundASteadyState::jacobian_ = nullptr;

TEST_F(AroundASteadyState, TheJacobiansColumnsAreThoseOfThePathItself) {
    const SteadyState& s = *state_;
    const PathJacobian& jac = *jacobian_;
    const PathJacobianOptions options = jacobian_options(s);
    const std::vector<Guesses> still(std::size_t(periods), s.result.used);
    const std::vector<Aggregates> h0 = path_at(s, still);
    // A late period: its guess reaches back the 59 periods a household
    // looks ahead, and on through the distribution to the path's end.
    const int32_t period = 62;
    for (std::size_t c = 0; c < jac.columns().size(); ++c) {
        const FeedBack& moved_one = jac.columns()[c];
        std::vector<Guesses> moved = still;
        double& g = moved[std::size_t(period - 1)].*moved_one.guess;
        const double step =
            moved_one.relative ? options.relative_step * std::abs(g) : options.absolute_step;
        g += step;
        const std::vector<Aggregates> h1 = path_at(s, moved);
        for (std::size_t r = 0; r < jac.rows().size(); ++r) {
            const FeedBack& row = jac.rows()[r];
            double largest = 0;
            std::vector<double> column(static_cast<std::size_t>(periods));
            for (int32_t t = 1; t <= periods; ++t) {
                const std::size_t i = std::size_t(t - 1);
                column[i] = (h1[i].*row.implied - h0[i].*row.implied) / step;
                largest = std::max(largest, std::abs(column[i]));
            }
            // The difference of the two is of the order of the step: the
            // path's own differences see the curvature of the aggregation,
            // the Jacobian its slope at the steady state.
            for (int32_t t = 1; t <= periods; ++t)
                EXPECT_NEAR(jac(r, t, c, period), column[std::size_t(t - 1)], 1e-3 * largest + 1e-9)
                    << "row " << r << " of period " << t << ", column " << c << " of period "
                    << period;
        }
    }
}

// A reform that changes nothing starts at its fixed point: Newton's first
// step from there moves no guess beyond the steady state's own gap.
TEST_F(AroundASteadyState, NewtonsFirstStepFromTheSteadyStateIsNoStep) {
    const SteadyState& s = *state_;
    const std::vector<Guesses> still(std::size_t(periods), s.result.used);
    const std::vector<Aggregates> implied = path_at(s, still);
    const PathUnknowns unknowns(s.par, s.result.used, s.result.used.kbar);
    NewtonPath newton(*jacobian_, unknowns, periods, {});
    const double gap = s.record.gaps.back().largest();
    ASSERT_LT(gap, 1e-10);
    const std::vector<Guesses> next = newton.next(still, implied, {gap, 0});
    for (std::size_t t = 0; t < next.size(); ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_NEAR(next[t].kbar / still[t].kbar, 1, 1e-9);
        EXPECT_NEAR(next[t].nbar / still[t].nbar, 1, 1e-9);
        EXPECT_NEAR(next[t].lbar / still[t].lbar, 1, 1e-9);
        EXPECT_NEAR(next[t].tau, still[t].tau, 1e-9);
    }
}

} // namespace
} // namespace olgui
