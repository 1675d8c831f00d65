// The path iterations in-process, on toy maps instead of the model: the
// stop rule and the path the iterations end on, for scripted gaps; each
// update of the path on a linear map of the guesses with a known fixed
// point; and the unknowns of the path, which hold period 1's capital.
#include "solve/newton_path.hpp"
#include "solve/path_iterations.hpp"
#include "solve/path_unknowns.hpp"
#include "solve/path_update.hpp"
#include "solve/steady_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace olgui {
namespace {

constexpr int32_t periods = 6;

Parameters scenario(int32_t scen) {
    Parameters p;
    p.scen = scen;
    return p;
}

// Every period's gaps are zero but period 1's capital part, which
// follows the script: the gap of path iteration p is gaps[p - 1], the last
// `period` of them repeating after its end. The path records which
// iteration it is of in knew_after.
class ScriptedPath final : public PathMap {
  public:
    ScriptedPath(std::vector<double> gaps, std::size_t period) : gaps_(gaps), period_(period) {}
    void evaluate(const std::vector<Guesses>& guesses, TransitionResult& result) override {
        const std::size_t i = calls_ < gaps_.size()
                                  ? calls_
                                  : gaps_.size() - period_ + (calls_ - gaps_.size()) % period_;
        ++calls_;
        result.path.assign(guesses.size(), {});
        for (std::size_t t = 0; t < guesses.size(); ++t) {
            PathPeriod& p = result.path[t];
            p.used = guesses[t];
            p.agg = {guesses[t].kbar, guesses[t].nbar, guesses[t].lbar};
            p.agg.taunew = guesses[t].tau;
            p.gaps.wmin = std::nan("");
        }
        result.path[0].gaps.capital = gaps_[i];
        result.knew_after = double(calls_);
    }

  private:
    std::vector<double> gaps_;
    std::size_t period_, calls_ = 0;
};

std::vector<Guesses> flat_path(double kbar = 3) {
    return std::vector<Guesses>(periods, Guesses{kbar, 0.3, 0.35, 0.2, 0.1});
}

struct Ended {
    std::optional<RunEnd> end;
    int32_t reported, iterations, told;
    double results_of; // the path iteration the results are of
};

Ended run_script(const std::vector<double>& gaps, std::size_t period, int32_t max_iterations) {
    ScriptedPath map(gaps, period);
    const Parameters p = scenario(1);
    const PathUnknowns unknowns(p, flat_path()[0], 3);
    DampedPath update(unknowns);
    SolveOptions limits = anderson_options(1e-6);
    limits.max_iterations = max_iterations;
    TransitionResult result;
    int32_t told = 0;
    iterate_path(map, update, flat_path(), limits, {}, result, [&] {
        ++told;
        // Every document written when told is whole in itself: the path
        // and cohorts it holds are of the iteration it reports, which is
        // the last while the iterations go on and, once they have ended,
        // the one of the smallest gap (the first of equal ones).
        const TransitionRecord& r = result.record;
        EXPECT_EQ(told, r.iterations_run());
        EXPECT_EQ(result.knew_after, double(r.reported));
        if (!r.end) {
            EXPECT_EQ(r.reported, r.iterations_run());
        } else if (*r.end != RunEnd::converged) {
            const auto smallest = std::min_element(r.gaps.begin(), r.gaps.end());
            EXPECT_EQ(r.reported, int32_t(smallest - r.gaps.begin()) + 1);
        }
    });
    const TransitionRecord& r = result.record;
    return {r.end, r.reported, r.iterations_run(), told, result.knew_after};
}

TEST(PathIterations, StopAsTheSteadyStateDoesWithTheirOwnPatience) {
    const struct {
        const char* what;
        std::vector<double> gaps;
        std::size_t period;
        int32_t max_iterations;
        Ended expected;
    } cases[] = {
        {"below the tolerance", {0.1, 0.01, 1e-7}, 1, 50, {RunEnd::converged, 3, 3, 3, 3}},
        {"the limit first", {0.1, 0.05, 0.02, 0.01}, 1, 3, {RunEnd::limit, 3, 3, 3, 3}},
        // A gap that no longer falls ends the path path_stall_iterations
        // after its smallest, which the path then ends on: the last path
        // iteration is told with it, once.
        {"a flat gap",
         {0.1, 0.001, 0.002},
         1,
         500,
         {RunEnd::stalled, 2, 2 + path_stall_iterations, 2 + path_stall_iterations, 2}},
        // The gaps of the path show a cycle, of period 3: two periods after
        // its smallest, the first of the equal ones.
        {"gaps that cycle",
         {0.1, 0.01, 0.02, 0.03},
         3,
         500,
         {RunEnd::cycling, 2, 2 + 2 * 3, 2 + 2 * 3, 2}},
        {"the limit on a better iteration",
         {0.1, 0.01, 0.02, 0.03, 0.04},
         1,
         4,
         {RunEnd::limit, 2, 4, 4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended e = run_script(c.gaps, c.period, c.max_iterations);
        EXPECT_EQ(e.end, c.expected.end);
        EXPECT_EQ(e.reported, c.expected.reported);
        EXPECT_EQ(e.iterations, c.expected.iterations);
        EXPECT_EQ(e.told, c.expected.told);
        EXPECT_EQ(e.results_of, c.expected.results_of);
    }
}

TEST(PathIterations, StopOnGuessesOrAGapThatAreNotNumbers) {
    const Parameters p = scenario(1);
    const PathUnknowns unknowns(p, flat_path()[0], 3);
    DampedPath update(unknowns);
    TransitionResult result;
    {
        ScriptedPath map({std::nan("")}, 1);
        EXPECT_THROW(iterate_path(map, update, flat_path(), anderson_options(1e-6), {}, result, {}),
                     RunStopped);
    }
    {
        ScriptedPath map({0.1}, 1);
        std::vector<Guesses> start = flat_path();
        start[3].nbar = -1;
        try {
            iterate_path(map, update, start, anderson_options(1e-6), {}, result, {});
            ADD_FAILURE() << "went on";
        } catch (const RunStopped& e) {
            EXPECT_EQ(std::string(e.what()),
                      "path stopped after iteration 0: nbar of period 4 = -1 is not a positive "
                      "number");
        }
    }
}

// Each period implies what a linear map of its own guesses and those of the
// period before gives, the way capital carries a path forwards; period 1's
// capital is given, and what it holds. The map is a contraction with one
// fixed point.
class LinearPath final : public PathMap {
  public:
    explicit LinearPath(const Parameters& p) : p_(p) {}
    void evaluate(const std::vector<Guesses>& guesses, TransitionResult& result) override {
        ++calls;
        first_capital.push_back(guesses[0].kbar);
        result.path.assign(guesses.size(), {});
        for (std::size_t t = 0; t < guesses.size(); ++t) {
            const Guesses& g = guesses[t];
            const Guesses& before = t > 0 ? guesses[t - 1] : guesses[0];
            Aggregates& a = result.path[t].agg;
            // Slow under damping, but for the hours, which stay damped.
            a.knew = t == 0 ? g.kbar : 0.9 * g.kbar + 0.05 * before.kbar + 0.2;
            a.nnew = 0.8 * g.nbar + 0.02 * g.kbar + 0.01;
            a.lnew = 0.3;
            a.taunew = 0.7 * g.tau + 0.1 * g.nbar + 0.03;
            a.wmin = 0.9 * g.wmin + 0.01;
            result.path[t].used = g;
            result.path[t].prices.y = 1;
            result.path[t].gaps = measure_gaps(g, result.path[t].prices, a, p_);
        }
    }
    int32_t calls = 0;
    std::vector<double> first_capital; // of every path iteration

  private:
    Parameters p_;
};

struct Solved {
    std::optional<RunEnd> end;
    int32_t iterations;
    TransitionResult result;
    std::vector<double> first_capital;
};

Solved solve_linear(Update method, int32_t scen) {
    const Parameters p = scenario(scen);
    LinearPath map(p);
    const PathUnknowns unknowns(p, flat_path()[0], 2.5);
    std::vector<Guesses> start = flat_path();
    unknowns.hold_given(start);
    const std::unique_ptr<PathUpdate> update = make_path_update(method, p, unknowns);
    SolveOptions limits = anderson_options(1e-10);
    limits.max_iterations = 2000;
    Solved s;
    iterate_path(map, *update, start, limits, {}, s.result, {});
    s.end = s.result.record.end;
    s.iterations = s.result.record.iterations_run();
    s.first_capital = map.first_capital;
    return s;
}

TEST(PathUpdates, ReachTheFixedPointOfALinearPathAndHoldPeriodOnesCapital) {
    const Solved damped = solve_linear(Update::damped, 3);
    const Solved accelerated = solve_linear(Update::anderson, 3);
    for (const Solved* s : {&damped, &accelerated}) {
        EXPECT_EQ(s->end, RunEnd::converged);
        for (const double k : s->first_capital) EXPECT_EQ(k, 2.5);
    }
    // The secants of a linear map find its fixed point far sooner.
    EXPECT_LT(3 * accelerated.iterations, damped.iterations)
        << accelerated.iterations << " against " << damped.iterations;
    // The same fixed point: period 2's capital solves k = 0.9 k + 0.05 * 2.5 + 0.2.
    for (const Solved* s : {&damped, &accelerated})
        EXPECT_NEAR(s->result.path[1].used.kbar, 3.25, 1e-8);
}

// The linear path's own Jacobian: what each period implies, by the guesses
// of the period and of the one before.
PathJacobian linear_jacobian(const Parameters& p) {
    std::vector<FeedBack> rows = feedbacks(p, false);
    for (const FeedBack& f : followers(p)) rows.push_back(f);
    PathJacobian j(periods, rows, feedbacks(p, false));
    auto set = [&](double Guesses::*row, int32_t t, double Guesses::*column, int32_t s, double d) {
        j.at(std::size_t(PathJacobian::index_of(j.rows(), row)), t,
             std::size_t(PathJacobian::index_of(j.columns(), column)), s) = d;
    };
    for (int32_t t = 2; t <= periods; ++t) {
        set(&Guesses::kbar, t, &Guesses::kbar, t, 0.9);
        if (t > 2) set(&Guesses::kbar, t, &Guesses::kbar, t - 1, 0.05);
    }
    for (int32_t t = 1; t <= periods; ++t) {
        set(&Guesses::nbar, t, &Guesses::nbar, t, 0.8);
        set(&Guesses::nbar, t, &Guesses::kbar, t, 0.02);
        set(&Guesses::tau, t, &Guesses::tau, t, 0.7);
        set(&Guesses::tau, t, &Guesses::nbar, t, 0.1);
        set(&Guesses::wmin, t, &Guesses::wmin, t, 0.9);
    }
    return j;
}

TEST(PathUpdates, NewtonsMethodWithTheMapsOwnJacobianEndsALinearPathInOneStep) {
    const Parameters p = scenario(3);
    LinearPath map(p);
    const PathUnknowns unknowns(p, flat_path()[0], 2.5);
    const PathJacobian jacobian = linear_jacobian(p);
    NewtonPath update(jacobian, unknowns, periods, {});
    std::vector<Guesses> start = flat_path();
    unknowns.hold_given(start);
    TransitionResult result;
    iterate_path(map, update, start, anderson_options(1e-12), {}, result, {});
    // The first path iteration, then the root.
    EXPECT_EQ(result.record.end, RunEnd::converged);
    EXPECT_EQ(result.record.iterations_run(), 2);
    for (const double k : map.first_capital) EXPECT_EQ(k, 2.5);
    EXPECT_NEAR(result.path[1].used.kbar, 3.25, 1e-12);
    // The hours' guess, which feeds nothing back, is what the path implies.
    for (const PathPeriod& period : result.path) EXPECT_NEAR(period.used.lbar, 0.3, 1e-15);
}

TEST(PathUpdates, CapitalUnderGivenPricesTakesWhatItImpliesAtOnce) {
    const Parameters p = scenario(4); // prices given: capital feeds nothing back
    const PathUnknowns unknowns(p, flat_path()[0], 2.5);
    std::vector<Guesses> used = flat_path();
    unknowns.hold_given(used);
    std::vector<Aggregates> implied(periods);
    for (std::size_t t = 0; t < implied.size(); ++t)
        implied[t] = {4.0 + double(t), 0.25, 0.3, 0, 0, 0, 0.11, 0, 0.21, 0};
    for (const int32_t since_best : {0, AcceleratedPath::settle_after}) {
        SCOPED_TRACE(since_best);
        AcceleratedPath update(p, unknowns);
        const std::vector<Guesses> next = update.next(used, implied, {0.1, since_best});
        EXPECT_EQ(next[0].kbar, 2.5);
        for (std::size_t t = 1; t < next.size(); ++t) EXPECT_EQ(next[t].kbar, implied[t].knew);
    }
}

TEST(PathUpdates, ASettlingPathMovesEveryGuessThatFeedsBackByTheHeavierWeight) {
    const Parameters p = scenario(3); // the insurance budget sets the benefit
    const PathUnknowns unknowns(p, flat_path()[0], 2.5);
    std::vector<Guesses> used = flat_path();
    unknowns.hold_given(used);
    std::vector<Aggregates> implied(periods);
    for (Aggregates& a : implied) a = {3.4, 0.26, 0.31, 0, 0, 0, 0.14, 0, 0.24, 0};
    AcceleratedPath update(p, unknowns);
    const double w = AcceleratedPath::settle_weight;
    const std::vector<Guesses> settling =
        update.next(used, implied, {0.1, AcceleratedPath::settle_after});
    const std::vector<Guesses> damped = DampedPath(unknowns).next(used, implied, {0.1, 0});
    for (std::size_t t = 0; t < used.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(settling[t].nbar, w * used[t].nbar + (1 - w) * implied[t].nnew);
        EXPECT_EQ(settling[t].tau, w * used[t].tau + (1 - w) * implied[t].taunew);
        EXPECT_EQ(settling[t].wmin, w * used[t].wmin + (1 - w) * implied[t].wmin);
        // The damped step sets the benefit to what the budget leaves.
        EXPECT_EQ(damped[t].wmin, implied[t].wmin);
    }
    EXPECT_EQ(settling[0].kbar, 2.5);
    EXPECT_EQ(damped[0].kbar, 2.5);
}

TEST(PathUnknowns, StackEveryGuessThatFeedsBackButPeriodOnesCapital) {
    const struct {
        int32_t scen;
        std::size_t per_period; // unknowns of a period after the first
    } cases[] = {{1, 3}, {3, 4}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scen);
        const Guesses scale{-2, 0.5, 0.35, 0.2, 0.1};
        const PathUnknowns unknowns(scenario(c.scen), scale, 2.5);
        std::vector<Guesses> g = flat_path();
        for (std::size_t t = 0; t < g.size(); ++t) g[t].kbar += double(t);
        const std::vector<double> x = unknowns.stack(g);
        const bool capital = c.scen != 4;
        ASSERT_EQ(x.size(), unknowns.count(g.size()));
        EXPECT_EQ(x.size(), (c.per_period - capital) + (periods - 1) * c.per_period);
        // Relative unknowns over the absolute value of their scale.
        EXPECT_EQ(x[0], g[0].nbar / 0.5);
        if (capital) {
            EXPECT_EQ(x[c.per_period - 1], g[1].kbar / 2);
        }
        // Period 1's capital is none of them, and everything else stays.
        std::vector<Guesses> back = flat_path(7);
        unknowns.unstack(x, back);
        EXPECT_EQ(back[0].kbar, 7);
        for (std::size_t t = 0; t < g.size(); ++t) {
            EXPECT_EQ(back[t].lbar, 0.35);
            EXPECT_EQ(back[t].nbar, g[t].nbar);
            EXPECT_EQ(back[t].tau, g[t].tau);
            if (t > 0) {
                EXPECT_EQ(back[t].kbar, capital ? g[t].kbar : 7);
            }
        }
        EXPECT_EQ(unknowns.stack(back), x);
    }
}

} // namespace
} // namespace olgui
