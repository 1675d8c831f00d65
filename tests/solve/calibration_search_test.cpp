// The calibration's searches and endings in-process, on toy measures
// instead of steady states: each ending with its finding, the evaluations
// the search keeps, and the ending once the final run has been solved.
#include "model/convergence.hpp"
#include "solve/calibration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace olgui {
namespace {

using Values = std::function<std::vector<double>(const std::vector<double>& x)>;

// A steady state at x met its tolerance and reached `values(x)`.
Measure toy(const CalibrationOptions& o, const Values& values) {
    return [&o, values](const std::vector<double>& x, const Evaluation*) {
        Evaluation e;
        e.reached = values(x);
        for (std::size_t i = 0; i < e.reached.size(); ++i)
            e.errors.push_back(target_error(e.reached[i], o.targets[i].wanted));
        e.gap = 1e-9;
        e.steady = true;
        e.iterations = 3;
        return e;
    };
}

CalibrationOptions one_key(double lower, double upper) {
    CalibrationOptions o;
    o.free = {{"b", lower, upper}};
    o.targets = {{"ky", 4.0}};
    o.target_tolerance = 1e-6;
    return o;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CalibrationSearch, OneKeyEndsWithWhatTheSearchFound) {
    // ky rises with b through 4 at b = 0.3, smoothly or in steps of 0.01.
    const Values smooth = [](const std::vector<double>& x) {
        return std::vector<double>{4 + 2 * (x[0] - 0.3)};
    };
    const Values steps = [](const std::vector<double>& x) {
        return std::vector<double>{4 + 0.01 * (std::floor((x[0] - 0.3) * 200) + 0.5)};
    };
    const Values curved = [](const std::vector<double>& x) {
        return std::vector<double>{4 + std::exp(3 * (x[0] - 0.3)) - 1};
    };
    const Values undefined_above = [](const std::vector<double>& x) {
        return std::vector<double>{x[0] > 0.5 ? std::nan("") : 4 + 2 * (x[0] - 0.3)};
    };
    const struct {
        const char* what;
        double lower, upper;
        int32_t max_evaluations;
        Values values;
        CalibrationEnd end;
        std::string finding; // a part of it; empty: none
    } cases[] = {
        {"a root inside", 0, 1, 40, smooth, CalibrationEnd::met, ""},
        {"a root at the lower end", 0.3, 1, 40, smooth, CalibrationEnd::met, ""},
        {"beyond the lower bound", 0.5, 1, 40, smooth, CalibrationEnd::bound,
         "ky = 4 lies beyond the bracket of b: at its lower bound b = 0.5 it is 4.4, the closest; "
         "the lower bound binds: widen the bracket downwards"},
        {"beyond the upper bound", 0, 0.1, 40, smooth, CalibrationEnd::bound, "upper bound binds"},
        {"in a jump", 0, 1, 40, steps, CalibrationEnd::noise_floor, "ky = 4 lies in a jump of ky"},
        {"one evaluation allowed", 0, 1, 1, smooth, CalibrationEnd::limit,
         "--max-evaluations ran out at 1 evaluation"},
        {"three allowed", 0, 1, 3, curved, CalibrationEnd::limit, "ran out after 3 evaluations"},
        {"no number at an end", 0, 1, 40, undefined_above, CalibrationEnd::failed,
         "the steady state at an end of the bracket of b gave no ky"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CalibrationOptions o = one_key(c.lower, c.upper);
        o.max_evaluations = c.max_evaluations;
        const CalibrationSummary s = search_targets(o, {}, toy(o, c.values));
        EXPECT_EQ(s.end, c.end) << s.finding;
        if (c.finding.empty())
            EXPECT_EQ(s.finding, "");
        else
            EXPECT_TRUE(contains(s.finding, c.finding)) << s.finding;
        EXPECT_LE(s.evaluations.size(), std::size_t(c.max_evaluations));
        // The closest evaluation is one that meets the targets when the
        // search met them.
        EXPECT_EQ(meets_targets(s.closest(), o.target_tolerance), c.end == CalibrationEnd::met);
    }
}

TEST(CalibrationSearch, SeveralKeysEndWithWhatTheSearchFound) {
    CalibrationOptions o;
    o.free = {{"b", 0, 1}, {"gam0", 0, 1}};
    o.targets = {{"ky", 4.0}, {"lbar", 0.36}};
    o.target_tolerance = 1e-8;
    const Values independent = [](const std::vector<double>& x) {
        return std::vector<double>{4 + x[0] - 0.4 + 0.1 * (x[1] - 0.6), 0.36 + 0.2 * (x[1] - 0.6)};
    };
    // gam0 moves neither target.
    const Values idle = [](const std::vector<double>& x) {
        return std::vector<double>{4 + x[0] - 0.4, 0.36 + 0.5 * (x[0] - 0.45)};
    };
    const Values beyond = [](const std::vector<double>& x) {
        return std::vector<double>{4 + x[0] - 1.5, 0.36 + 0.2 * (x[1] - 0.6)};
    };
    struct Observed final : CalibrationObserver {
        int evaluations = 0;
        void evaluation_done(const CalibrationSummary&, const Evaluation&) override {
            ++evaluations;
        }
    };
    const struct {
        const char* what;
        Values values;
        CalibrationEnd end;
        std::string finding;
    } cases[] = {
        {"a root inside", independent, CalibrationEnd::met, ""},
        {"a key that moves nothing", idle, CalibrationEnd::singular, "singular"},
        {"beyond a bracket", beyond, CalibrationEnd::bound, "the upper bound of b (1) binds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Observed observed;
        const CalibrationSummary s = search_targets(o, {0.5, 0.5}, toy(o, c.values), &observed);
        EXPECT_EQ(s.end, c.end) << s.finding;
        EXPECT_TRUE(c.finding.empty() ? s.finding.empty() : contains(s.finding, c.finding))
            << s.finding;
        EXPECT_EQ(observed.evaluations, int(s.evaluations.size()));
        if (c.end == CalibrationEnd::met) {
            EXPECT_NEAR(s.closest().free[0], 0.4, 1e-6);
            EXPECT_NEAR(s.closest().free[1], 0.6, 1e-6);
        }
    }
}

// b's upper bound keeps ky about 5 % short, and there gam0 moves ky a
// little and lbar a lot: the closest point is where lbar is met, ky 5 %
// short. The largest error alone chose the difference step of gam0 above
// it, ky 2e-4 closer and lbar 1.1 % off.
TEST(CalibrationSearch, AtABindingBoundTheClosestPointMeetsTheTargetsTheKeysStillMove) {
    CalibrationOptions o;
    o.free = {{"b", 0, 1}, {"gam0", 0, 1}};
    o.targets = {{"ky", 4.0}, {"lbar", 0.36}};
    o.target_tolerance = 1e-8;
    const Values bounded = [](const std::vector<double>& x) {
        return std::vector<double>{4 * (1 + 0.5 * (x[0] - 1.1) + 0.02 * (x[1] - 0.6)),
                                   0.36 * (1 + x[1] - 0.6)};
    };
    const CalibrationSummary s = search_targets(o, {0.5, 0.5}, toy(o, bounded));
    ASSERT_EQ(s.end, CalibrationEnd::bound) << s.finding;
    const Evaluation& c = s.closest();
    EXPECT_EQ(c.free[0], 1);
    EXPECT_LT(std::abs(c.errors[1]), 2e-3);
    EXPECT_LT(std::abs(c.errors[0]), 0.05 + 1e-4);
}

TEST(CalibrationSearch, EveryEvaluationStartsFromTheNearestBeforeUnlessCold) {
    for (const bool warm : {true, false}) {
        SCOPED_TRACE(warm);
        CalibrationOptions o = one_key(0, 1);
        o.warm = warm;
        std::vector<const Evaluation*> nearest;
        const Measure measure = [&](const std::vector<double>& x, const Evaluation* from) {
            nearest.push_back(from);
            return toy(o, [](const std::vector<double>& y) {
                return std::vector<double>{4 + 2 * (y[0] - 0.3)};
            })(x, from);
        };
        const CalibrationSummary s = search_targets(o, {}, measure);
        ASSERT_GE(s.evaluations.size(), 3u);
        EXPECT_EQ(s.evaluations[0].started_from, 0u);
        for (std::size_t i = 1; i < s.evaluations.size(); ++i) {
            const Evaluation& e = s.evaluations[i];
            if (!warm) {
                EXPECT_EQ(e.started_from, 0u);
                continue;
            }
            // The nearest of those before it, by the value of the key.
            std::size_t best = 0;
            for (std::size_t j = 1; j < i; ++j)
                if (std::abs(s.evaluations[j].free[0] - e.free[0]) <
                    std::abs(s.evaluations[best].free[0] - e.free[0]))
                    best = j;
            EXPECT_EQ(e.started_from, best + 1) << i;
        }
    }
}

TEST(CalibrationEndings, TheFinalRunDecidesWhetherTheTargetsAreMet) {
    CalibrationOptions o;
    o.free = {{"b", 0, 1}, {"gam0", 0, 1}};
    o.targets = {{"ky", 4.0}, {"lbar", 0.36}};
    o.target_tolerance = 1e-4;
    auto final_run = [](double e1, double e2, bool steady, double gap = 1e-8) {
        Evaluation f;
        f.errors = {e1, e2};
        f.steady = steady;
        f.gap = gap;
        return f;
    };
    const struct {
        const char* what;
        CalibrationEnd search;
        Evaluation final_run;
        CalibrationEnd end;
        std::string finding;
    } cases[] = {
        {"met and reproduced", CalibrationEnd::met, final_run(1e-5, -2e-5, true),
         CalibrationEnd::met, ""},
        // The message names the final run's figures, the fit table's: the
        // sum of the errors and the largest, here the second target's.
        {"met, another fixed point", CalibrationEnd::met, final_run(1e-5, -3e-3, true),
         CalibrationEnd::not_reproduced,
         "another fixed point that misses the targets at distance 3.0e-03 (largest error " +
             gap_text(3e-3) + ")"},
        // No fixed point: it says so, and not that it found another.
        {"met, a final run that missed its tolerance", CalibrationEnd::met,
         final_run(1e-5, 1e-5, false, 2e-5), CalibrationEnd::not_reproduced,
         "missed its own tolerance 1.0e-06 (gap 2.0e-05) where the search's met it, and misses "
         "them at distance 2.0e-05 (largest error 1.0e-05)"},
        // The calibrated inputs meet the targets: the calibration has.
        {"on the floor, but the final run meets them", CalibrationEnd::noise_floor,
         final_run(1e-5, 1e-5, true), CalibrationEnd::met, ""},
        {"beyond a bracket", CalibrationEnd::bound, final_run(0.1, 0, true), CalibrationEnd::bound,
         "the bound; solved again from the built-in start values, as the fit table shows, the "
         "closest point is at distance 1.0e-01 (largest error 1.0e-01)"},
        // Its figures are of no fixed point, and differ from the closest
        // evaluation's: said, beside them.
        {"on the floor, a final run that missed its tolerance", CalibrationEnd::noise_floor,
         final_run(2.2e-5, -1.5e-5, false, 1.3e-5), CalibrationEnd::noise_floor,
         "the closest point is at distance 3.7e-05 (largest error 2.2e-05), but that steady "
         "state missed its own tolerance 1.0e-06 (gap 1.3e-05): the table shows its iteration "
         "of smallest gap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CalibrationSummary s;
        s.end = c.search;
        if (c.search != CalibrationEnd::met) s.finding = "the bound";
        judge_final_run(s, c.final_run, o);
        EXPECT_EQ(s.end, c.end);
        EXPECT_TRUE(c.finding.empty() ? s.finding.empty() : contains(s.finding, c.finding))
            << s.finding;
    }
}

} // namespace
} // namespace olgui
