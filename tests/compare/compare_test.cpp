#include "compare/comparison.hpp"
#include "compare/welfare_gain.hpp"
#include "end_to_end.hpp"
#include "toolbox/input_error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace olgui::compare {
namespace {

// A reform whose welfare is that of the baseline with every consumption
// scaled by 1 + gain: the formula must give the gain back.
TEST(WelfareGain, RecoversAKnownGain) {
    struct Case {
        double s, gain;
    };
    const Case cases[] = {{2, 0}, {2, 0.05}, {2, -0.03}, {0.5, 0.1}, {1, 0}, {1, 0.02}, {1, -0.2}};
    for (const Case& c : cases) {
        Baseline b;
        b.s = c.s;
        b.b = 0.99;
        b.newborn_mass = newborn_mass(0.1, 60, 5);
        b.consumption = c.s > 1 ? -2.65 : 2.65; // the sign of c^(1 - s) / (1 - s)
        b.leisure = -0.41;
        b.welfare = b.consumption + b.leisure;
        double reform;
        if (c.s == 1) {
            double discounted = 0;
            for (int t = 1; t <= 60; ++t) discounted += std::pow(b.b, t - 1);
            reform = b.welfare + b.newborn_mass * discounted * std::log(1 + c.gain);
        } else {
            reform = std::pow(1 + c.gain, 1 - c.s) * b.consumption + b.leisure;
        }
        EXPECT_NEAR(consumption_equivalent(b, reform, 60), c.gain, 1e-12)
            << "s " << c.s << ", gain " << c.gain;
    }
    EXPECT_DOUBLE_EQ(newborn_mass(0.1, 60, 5), 1.0 / 60);
}

TEST(WelfareGain, UndefinedWhereNoGainReachesTheReform) {
    Baseline b{2, 0.99, 1.0 / 60, -3, -2.6, -0.4};
    EXPECT_TRUE(std::isnan(consumption_equivalent(b, 1.0, 60))); // above any scaled baseline
    b.consumption = std::nan("");
    EXPECT_TRUE(std::isnan(consumption_equivalent(b, -3, 60)));
}

Economy economy(const std::string& source, double s) {
    Economy e;
    e.source = source;
    e.parameters = {{"s", s}, {"gam0", 0.1}, {"gam1", 10}, {"b", 0.99}, {"ur", 0.1}};
    e.results = {{"welfare", -3}, {"welfare_consumption", -2.6}, {"welfare_leisure", -0.4}};
    return e;
}

TEST(Comparison, RefusesEconomiesWhoseUtilitiesDiffer) {
    try {
        compare_economies(economy("a.json", 2), economy("b.json", 1));
        FAIL() << "compared";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("s is 2 in a.json and 1 in b.json"), std::string::npos)
            << e.what();
    }
}

TEST(Comparison, WarnsOfARunThatDidNotConverge) {
    Economy reform = economy("b.json", 2);
    reform.converged = false;
    const Comparison c = compare_economies(economy("a.json", 2), reform);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("b.json did not converge"), std::string::npos);
}

// One run of the small case: its welfare parts add up, and the three forms
// of a comparison agree.
TEST(Comparison, OfRealRunsInEveryForm) {
    using namespace olgui::testing;
    ScratchDir dir;
    copy_case("small", dir.path());
    ASSERT_EQ(run_olgui(dir.path(), {"--quiet", "--json", "results.json"}).status, 0);
    nlohmann::json doc = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    const nlohmann::json& r = doc["results"];
    const double welfare = r["welfare"].get<double>();
    EXPECT_NEAR(r["welfare_consumption"].get<double>() + r["welfare_leisure"].get<double>(),
                welfare, 1e-12 * std::abs(welfare));

    // A reform with the baseline's parts scaled by a 1 % gain in consumption.
    nlohmann::json reform = doc;
    const double s = doc["parameters"]["s"].get<double>();
    reform["results"]["welfare"] = std::pow(1.01, 1 - s) * r["welfare_consumption"].get<double>() +
                                   r["welfare_leisure"].get<double>();
    std::ofstream(dir.path() / "reform.json") << reform.dump();

    const RunResult self = run_olgui(dir.path(), {"compare", ".", "results.json", "--json"});
    ASSERT_EQ(self.status, 0) << self.err;
    EXPECT_NEAR(nlohmann::json::parse(self.out)["cev"].get<double>(), 0, 1e-12);

    const RunResult text = run_olgui(dir.path(), {"compare", "results.json", "reform.json"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("consumption-equivalent variation of newborns: +1 %"),
              std::string::npos)
        << text.out;
    const RunResult json =
        run_olgui(dir.path(), {"compare", "results.json", "reform.json", "--json"});
    EXPECT_NEAR(nlohmann::json::parse(json.out)["cev"].get<double>(), 0.01, 1e-12);
    const RunResult csv =
        run_olgui(dir.path(), {"compare", "results.json", "reform.json", "--csv"});
    const std::vector<std::string> lines = split_lines(csv.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("cev,,,", 0), 0u) << lines.back();
    EXPECT_NEAR(std::stod(lines.back().substr(6)), 0.01, 1e-12);

    reform["parameters"]["gam1"] = 2.0;
    std::ofstream(dir.path() / "other.json") << reform.dump();
    const RunResult refused = run_olgui(dir.path(), {"compare", "results.json", "other.json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the utilities differ"), std::string::npos) << refused.err;
}

} // namespace
} // namespace olgui::compare
