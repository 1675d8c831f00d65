#include "report/json_results.hpp"
#include "toolbox/version.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace olgui {
namespace {

using nlohmann::json;
constexpr int32_t ne = ModelState::ne, nw = ModelState::nw, nages = ModelState::nages;

// Doubles whose shortest decimal text is long, or that sit at the edges of
// the format: each must come back with the same bits.
double awkward(int i) {
    static const double values[] = {0.1,
                                    1.0 / 3,
                                    0.30000000000000004,
                                    std::nextafter(1.0, 2.0),
                                    std::nextafter(1.0, 0.0),
                                    -0.0,
                                    5e-324,
                                    2.2250738585072014e-308,
                                    1.7976931348623157e308 / 100,
                                    -123456.78901234567,
                                    9007199254740993.0,
                                    1e23,
                                    -2.5e-17,
                                    0.2f};
    constexpr int n = sizeof values / sizeof values[0];
    // A different last bit on every round through the table.
    double v = values[i % n];
    for (int round = 0; round < i / n; ++round) v = std::nextafter(v, 1.0);
    return v;
}

bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class ResultsJson : public ::testing::Test {
  protected:
    void SetUp() override {
        m.nk = 3;
        m.nl = 2;
        m.nq = 4;
        m.scen = 1;
        m.allocate();
        int i = 0;
        for (double* x :
             {&m.r,       &m.w,     &m.knew,     &m.kbar,    &m.nnew, &m.nbar,   &m.wmin, &m.ginik,
              &m.ginieff, &m.giniy, &m.varcoefl, &m.welfare, &m.gexp, &m.gexpui, &m.gtr,  &m.pen,
              &m.urate,   &m.tau,   &m.cagg,     &m.lbar,    &m.b,    &m.s,      &m.alp,  &m.del})
            *x = awkward(i++);
        m.kbar = 2.5; // a valid base for the derived ratios
        m.nbar = 0.2;
        m.alp = 0.36;
        for (int32_t t = 1; t <= nages; ++t) m.cage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nages; ++t) m.kage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nw; ++t) m.effage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nw; ++t) m.lage(t) = awkward(i++);
        for (int32_t e = 1; e <= ne; ++e)
            for (int32_t t = 1; t <= nw; ++t) m.lages(t, e) = awkward(i++);
        for (int32_t k = 1; k <= m.nk; ++k) {
            m.kgrid(k) = std::nextafter(k / 3.0f, 0.0f);
            m.gk(k) = awkward(i++);
            m.ygrid(k) = awkward(i++);
            m.gy(k) = awkward(i++);
        }
        for (int32_t l = 1; l <= m.nl; ++l) {
            m.xgrid(l) = std::nextafter(l / 7.0f, 1.0f);
            m.gx(l) = awkward(i++);
        }
        for (int32_t q = 1; q <= m.nq; ++q) m.kq(q) = awkward(i++);
        // Two of the four iterations run; in scenario 1 wmin is no guess.
        m.q = 2;
        for (int32_t q = 1; q <= m.q; ++q)
            m.convergence.gaps.push_back({awkward(i++), awkward(i++), awkward(i++), awkward(i++),
                                          std::nan(""), awkward(i++)});
    }

    json read_back() const { return json::parse(results_text(m, 12.5)); }

    ModelState m;
};

TEST_F(ResultsJson, EveryNumberReadsBackToTheSameDouble) {
    const json j = read_back();
    const std::pair<const char*, double ModelState::*> head[] = {
        {"r", &ModelState::r},
        {"w", &ModelState::w},
        {"knew", &ModelState::knew},
        {"kbar", &ModelState::kbar},
        {"nnew", &ModelState::nnew},
        {"nbar", &ModelState::nbar},
        {"wmin", &ModelState::wmin},
        {"ginik", &ModelState::ginik},
        {"ginieff", &ModelState::ginieff},
        {"giniy", &ModelState::giniy},
        {"varcoefl", &ModelState::varcoefl},
        {"welfare", &ModelState::welfare},
        {"gexp", &ModelState::gexp},
        {"gexpui", &ModelState::gexpui},
        {"gtr", &ModelState::gtr},
        {"pen", &ModelState::pen},
        {"urate", &ModelState::urate},
        {"tau", &ModelState::tau},
        {"cagg", &ModelState::cagg},
        {"lbar", &ModelState::lbar}};
    for (const auto& [key, member] : head)
        EXPECT_TRUE(same_bits(j["results"][key].get<double>(), m.*member)) << key;
    for (const auto& [key, member] : {std::pair{"b", &ModelState::b}, {"s", &ModelState::s}})
        EXPECT_TRUE(same_bits(j["parameters"][key].get<double>(), m.*member)) << key;

    // The profiles per member of an age, as the report shows them.
    const json& p = j["profiles"];
    for (int32_t t = 1; t <= nages; ++t) {
        EXPECT_TRUE(same_bits(p["consumption"][t - 1], nages * m.cage(t))) << t;
        EXPECT_TRUE(same_bits(p["wealth"][t - 1], nages * m.kage(t))) << t;
    }
    for (int32_t t = 1; t <= nw; ++t) {
        EXPECT_TRUE(same_bits(p["effective_labour"][t - 1], nages * m.effage(t))) << t;
        EXPECT_TRUE(same_bits(p["hours"][t - 1], m.lage(t))) << t;
        for (int32_t e = 1; e <= ne; ++e)
            EXPECT_TRUE(same_bits(p["hours_by_state"][e - 1][t - 1], m.lages(t, e))) << t << e;
    }
    const json& d = j["distributions"];
    for (int32_t k = 1; k <= m.nk; ++k) {
        EXPECT_TRUE(same_bits(d["assets"]["grid"][k - 1], m.kgrid(k))) << k;
        EXPECT_TRUE(same_bits(d["assets"]["mass"][k - 1], m.gk(k))) << k;
        EXPECT_TRUE(same_bits(d["income"]["grid"][k - 1], m.ygrid(k))) << k;
        EXPECT_TRUE(same_bits(d["income"]["mass"][k - 1], m.gy(k))) << k;
    }
    for (int32_t l = 1; l <= m.nl; ++l) {
        EXPECT_TRUE(same_bits(d["effective_labour"]["grid"][l - 1], m.xgrid(l))) << l;
        EXPECT_TRUE(same_bits(d["effective_labour"]["mass"][l - 1], m.gx(l))) << l;
    }
    const json& c = j["convergence"];
    for (int32_t q = 1; q <= m.q; ++q) {
        const IterationGaps& g = m.convergence.gaps[q - 1];
        EXPECT_TRUE(same_bits(c["knew"][q - 1], m.kq(q))) << q;
        EXPECT_TRUE(same_bits(c["gap"][q - 1], g.largest())) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["capital"][q - 1], g.capital)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["labour"][q - 1], g.labour)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["hours"][q - 1], g.hours)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["tau"][q - 1], g.tau)) << q;
        EXPECT_TRUE(c["gaps"]["wmin"][q - 1].is_null()) << q;
        EXPECT_TRUE(same_bits(c["goods_market"][q - 1], g.goods_market)) << q;
    }
    // The iterations not run yet are null, not 0.
    for (int32_t q = m.q + 1; q <= m.nq; ++q)
        for (const json* a : {&c["knew"], &c["gap"], &c["gaps"]["capital"], &c["gaps"]["tau"],
                              &c["goods_market"]}) {
            ASSERT_EQ(a->size(), 4u);
            EXPECT_TRUE((*a)[q - 1].is_null()) << q;
        }
    EXPECT_EQ(c["iterations_run"], 2);
    EXPECT_EQ(c["tolerance"], 1e-6);
    EXPECT_EQ(c["converged"], m.convergence.converged_at(2));
    EXPECT_EQ(j["elapsed_seconds"], 12.5);
}

TEST_F(ResultsJson, RecordsWhichIterationOfHowMany) {
    const json j = read_back();
    EXPECT_EQ(j["format"], "olgui-results");
    EXPECT_EQ(j["format_version"], results_format_version);
    EXPECT_EQ(j["program"]["version"], program_version);
    EXPECT_EQ(j["program"]["revision"], source_revision);
    EXPECT_EQ(j["iteration"], 2);
    EXPECT_EQ(j["iterations"], 4);
    EXPECT_EQ(j["convergence"]["knew"].size(), 4u);
    EXPECT_EQ(j["parameters"]["nk"], 3);
    EXPECT_EQ(j["distributions"]["assets"]["grid"].size(), 3u);
    EXPECT_EQ(j["distributions"]["effective_labour"]["mass"].size(), 2u);
    EXPECT_EQ(j["profiles"]["hours_by_state"].size(), 5u);
}

TEST_F(ResultsJson, RecordsWhetherTheRunHadEndedAndItsReport) {
    const json during = read_back();
    EXPECT_EQ(during["complete"], false);
    EXPECT_TRUE(during["report"].is_null());
    const json end = json::parse(results_text(m, 0, {true, "../fa1a.txt", "0123456789abcdef"}));
    EXPECT_EQ(end["complete"], true);
    EXPECT_EQ(end["report"], (json{{"file", "../fa1a.txt"}, {"digest", "0123456789abcdef"}}));
}

// The iteration a run to a tolerance would end on, were it stopped now.
TEST(BestIteration, IsTheSmallestGapTheLaterOfEqualOnes) {
    const double nan = std::nan("");
    const struct {
        std::vector<double> gaps;
        int32_t best;
    } cases[] = {
        {{}, 0},
        {{0.3, 0.1, 0.2}, 2},
        {{0.3, 0.1, -0.1}, 3}, // by absolute value
        {{nan, 0.5, nan}, 2},
        {{nan}, 0},
        {{0.2, std::numeric_limits<double>::infinity()}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.gaps));
        ConvergenceRecord record;
        for (const double g : c.gaps) record.gaps.push_back({g, 0, 0, 0, 0, 0});
        EXPECT_EQ(best_iteration(record), c.best);
    }
}

TEST_F(ResultsJson, ValuesThatAreNotFiniteBecomeNull) {
    m.ginik = std::nan("");
    m.welfare = -std::numeric_limits<double>::infinity();
    m.gk(2) = std::numeric_limits<double>::infinity();
    const std::string text = results_text(m, 0);
    const json j = json::parse(text);
    EXPECT_TRUE(j["results"]["ginik"].is_null());
    EXPECT_TRUE(j["results"]["welfare"].is_null());
    EXPECT_TRUE(j["distributions"]["assets"]["mass"][1].is_null());
    EXPECT_TRUE(j["distributions"]["assets"]["mass"][0].is_number());
}

TEST_F(ResultsJson, ScenarioAndTheKeysReadForIt) {
    const struct {
        int32_t scen;
        const char *prices, *minimum_income, *transfers, *hours, *ui_spending;
        bool has_fixed_values;
    } cases[] = {
        {1, "market", "share_of_net_labour_income", "share_of_output", "chosen", "follows", false},
        {2, "market", "balances_ui_spending", "fixed", "chosen", "fixed", true},
        {3, "market", "balances_ui_spending", "fixed", "fixed", "fixed", true},
        {4, "fixed", "balances_ui_spending", "fixed", "fixed", "fixed", true},
        {5, "fixed", "balances_ui_spending", "fixed", "chosen", "fixed", true},
        {0, "market", "balances_ui_spending", "fixed", "chosen", "fixed", false},
        {7, "market", "balances_ui_spending", "fixed", "chosen", "fixed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scen);
        m.scen = c.scen;
        const json j = read_back();
        const json& s = j["scenario"];
        EXPECT_EQ(s["number"], c.scen);
        EXPECT_EQ(s["prices"], c.prices);
        EXPECT_EQ(s["minimum_income"], c.minimum_income);
        EXPECT_EQ(s["transfers"], c.transfers);
        EXPECT_EQ(s["hours"], c.hours);
        EXPECT_EQ(s["ui_spending"], c.ui_spending);
        for (const char* key : {"gexpui", "r0", "w0", "tr0", "labor0"})
            EXPECT_EQ(j["parameters"].contains(key), c.has_fixed_values) << key;
    }
}

} // namespace
} // namespace olgui
