/*
 * Turns a made-up run into the results text, parses that text and compares what comes back with
 * the records it was made from. The fixture fills the records with doubles that are hard to print;
 * a test may change them before it makes the text, so each conversion shows the state of that
 * moment. Finite numbers from the records are compared bit by bit, while values that are not
 * finite and iterations that have not run must come back as null.
 */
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

// Doubles whose shortest decimal text is long, or that sit at the edges of
// the format: each must come back with the same bits.
double awkward(int i) {
    // Some literals are not the value stored: 9007199254740993.0 lies halfway between two doubles
    // and becomes 9007199254740992, and 0.2f is the float widened to double, which takes many more
    // digits than 0.2.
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
    // With 14 values, i = 30 picks values[2] and moves it two steps up. The steps go towards 1, so
    // the two neighbours of 1 arrive there after one round and stay, and -0.0 becomes the smallest
    // positive double.
    for (int round = 0; round < i / n; ++round) v = std::nextafter(v, 1.0);
    return v;
}

// A plain == would take -0.0 for 0.0 and would never accept a NaN, even one with identical bits.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

class ResultsJson : public ::testing::Test {
  protected:
    // The sizes nk and nl come first, because the grids and statistics are made from them and the
    // loops below fill them up to those sizes. The index i runs on through all the records, so
    // that neighbouring fields get different kinds of values and a mix-up of keys tends to show.
    void SetUp() override {
        p.nk = 3;
        p.nl = 2;
        p.scen = 1;
        g = Grids(p);
        r.stats = Statistics(p.nk, p.nl);
        int i = 0;
        for (double* x : {&r.prices.r,   &r.prices.w,     &r.agg.knew,
                          &r.next.kbar,  &r.agg.nnew,     &r.next.nbar,
                          &r.next.wmin,  &r.gini.ginik,   &r.gini.ginieff,
                          &r.gini.giniy, &r.agg.varcoefl, &r.stats.welfare,
                          &r.agg.gexp,   &r.agg.gexpui,   &r.prices.gtr,
                          &r.prices.pen, &r.agg.urate,    &r.next.tau,
                          &r.agg.cagg,   &r.next.lbar,    &p.b,
                          &p.s,          &p.alp,          &p.del})
            *x = awkward(i++);
        // Left as filled above, nbar would be -0.0 (index 5) and alp about 1.8e306 (index 22), so
        // these three are set again after the loop.
        r.next.kbar = 2.5; // a valid base for the derived ratios
        r.next.nbar = 0.2;
        p.alp = 0.36;
        Statistics& st = r.stats;
        // Consumption, wealth and effective labour are multiplied by nages in the output. The
        // largest entry of the table is only a factor of 100 below the largest double, so dividing
        // by 1000 leaves room for that product. Hours are written without the factor and need no
        // division.
        for (int32_t t = 1; t <= nages; ++t) st.cage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nages; ++t) st.kage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nw; ++t) st.effage(t) = awkward(i++) / 1000;
        for (int32_t t = 1; t <= nw; ++t) st.lage(t) = awkward(i++);
        for (int32_t e = 1; e <= ne; ++e)
            for (int32_t t = 1; t <= nw; ++t) st.lages(t, e) = awkward(i++);
        for (int32_t k = 1; k <= p.nk; ++k) {
            // One float step below k / 3: for k = 3 this is the float just under 1, which would
            // read back as 1 if the text had only six decimals.
            g.kgrid(k) = std::nextafter(k / 3.0f, 0.0f);
            st.gk(k) = awkward(i++);
            g.ygrid(k) = awkward(i++);
            st.gy(k) = awkward(i++);
        }
        for (int32_t l = 1; l <= p.nl; ++l) {
            g.xgrid(l) = std::nextafter(l / 7.0f, 1.0f);
            st.gx(l) = awkward(i++);
        }
        // Two of the four iterations run; in scenario 1 wmin is no guess.
        record.planned = 4;
        r.q = 2;
        for (int32_t q = 1; q <= r.q; ++q) {
            record.kq.push_back(awkward(i++));
            // Elements in braces are evaluated from left to right, so the i++ take effect in the
            // order written. The fifth gap is the one for wmin.
            record.gaps.push_back({awkward(i++), awkward(i++), awkward(i++), awkward(i++),
                                   std::nan(""), awkward(i++)});
        }
    }

    // Parsing throws on malformed text, so every test that reads back also checks that the text is
    // valid JSON. Without a third argument to results_text the run counts as not ended.
    json read_back() const { return json::parse(results_text({p, g, inputs, r, record}, 12.5)); }

    Parameters p;
    Grids g;
    RunInputs inputs;
    IterationResult r;
    ConvergenceRecord record;
};

TEST_F(ResultsJson, EveryNumberReadsBackToTheSameDouble) {
    const json j = read_back();
    // The values come from several stages of one iteration: r and w are the prices it used, knew
    // and nnew the aggregates it found, and kbar, nbar, wmin, tau and lbar the guesses for the
    // next one.
    const std::pair<const char*, double> head[] = {{"r", r.prices.r},
                                                   {"w", r.prices.w},
                                                   {"knew", r.agg.knew},
                                                   {"kbar", r.next.kbar},
                                                   {"nnew", r.agg.nnew},
                                                   {"nbar", r.next.nbar},
                                                   {"wmin", r.next.wmin},
                                                   {"ginik", r.gini.ginik},
                                                   {"ginieff", r.gini.ginieff},
                                                   {"giniy", r.gini.giniy},
                                                   {"varcoefl", r.agg.varcoefl},
                                                   {"welfare", r.stats.welfare},
                                                   {"gexp", r.agg.gexp},
                                                   {"gexpui", r.agg.gexpui},
                                                   {"gtr", r.prices.gtr},
                                                   {"pen", r.prices.pen},
                                                   {"urate", r.agg.urate},
                                                   {"tau", r.next.tau},
                                                   {"cagg", r.agg.cagg},
                                                   {"lbar", r.next.lbar}};
    // j is const, so [] cannot add a missing key: each key looked up here has to be in the text.
    for (const auto& [key, value] : head)
        EXPECT_TRUE(same_bits(j["results"][key].get<double>(), value)) << key;
    for (const auto& [key, value] : {std::pair{"b", p.b}, {"s", p.s}})
        EXPECT_TRUE(same_bits(j["parameters"][key].get<double>(), value)) << key;
    const Statistics& st = r.stats;

    // The profiles per member of an age, as the report shows them.
    const json& prof = j["profiles"];
    // JSON arrays count from 0 and the records from 1, hence t - 1. The product with nages is
    // formed here from the same two factors as in the output, so even its last bit must agree.
    for (int32_t t = 1; t <= nages; ++t) {
        EXPECT_TRUE(same_bits(prof["consumption"][t - 1], nages * st.cage(t))) << t;
        EXPECT_TRUE(same_bits(prof["wealth"][t - 1], nages * st.kage(t))) << t;
    }
    for (int32_t t = 1; t <= nw; ++t) {
        EXPECT_TRUE(same_bits(prof["effective_labour"][t - 1], nages * st.effage(t))) << t;
        EXPECT_TRUE(same_bits(prof["hours"][t - 1], st.lage(t))) << t;
        // The output is nested by state first and then by age, the reverse of the index order of
        // lages(t, e).
        for (int32_t e = 1; e <= ne; ++e)
            EXPECT_TRUE(same_bits(prof["hours_by_state"][e - 1][t - 1], st.lages(t, e))) << t << e;
    }
    const json& d = j["distributions"];
    for (int32_t k = 1; k <= p.nk; ++k) {
        EXPECT_TRUE(same_bits(d["assets"]["grid"][k - 1], g.kgrid(k))) << k;
        EXPECT_TRUE(same_bits(d["assets"]["mass"][k - 1], st.gk(k))) << k;
        EXPECT_TRUE(same_bits(d["income"]["grid"][k - 1], g.ygrid(k))) << k;
        EXPECT_TRUE(same_bits(d["income"]["mass"][k - 1], st.gy(k))) << k;
    }
    for (int32_t l = 1; l <= p.nl; ++l) {
        EXPECT_TRUE(same_bits(d["effective_labour"]["grid"][l - 1], g.xgrid(l))) << l;
        EXPECT_TRUE(same_bits(d["effective_labour"]["mass"][l - 1], st.gx(l))) << l;
    }
    const json& c = j["convergence"];
    for (int32_t q = 1; q <= r.q; ++q) {
        const IterationGaps& gaps = record.gaps[q - 1];
        EXPECT_TRUE(same_bits(c["knew"][q - 1], record.capital(q))) << q;
        // The wmin gap is NaN in these records, yet the largest gap must be a number: a NaN would
        // be written as null, and reading null as a double throws. So largest() has to pass over
        // the gap that does not apply.
        EXPECT_TRUE(same_bits(c["gap"][q - 1], gaps.largest())) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["capital"][q - 1], gaps.capital)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["labour"][q - 1], gaps.labour)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["hours"][q - 1], gaps.hours)) << q;
        EXPECT_TRUE(same_bits(c["gaps"]["tau"][q - 1], gaps.tau)) << q;
        EXPECT_TRUE(c["gaps"]["wmin"][q - 1].is_null()) << q;
        EXPECT_TRUE(same_bits(c["goods_market"][q - 1], gaps.goods_market)) << q;
    }
    // The iterations not run yet are null, not 0.
    for (int32_t q = r.q + 1; q <= record.planned; ++q)
        for (const json* a : {&c["knew"], &c["gap"], &c["gaps"]["capital"], &c["gaps"]["tau"],
                              &c["goods_market"]}) {
            // Stops the test before the index below could run past the end of an array that holds
            // only the iterations run.
            ASSERT_EQ(a->size(), 4u);
            EXPECT_TRUE((*a)[q - 1].is_null()) << q;
        }
    EXPECT_EQ(c["iterations_run"], 2);
    EXPECT_EQ(c["tolerance"], 1e-6);
    // Compared with the record's own verdict rather than a fixed answer, so the test does not
    // repeat the rule for convergence.
    EXPECT_EQ(c["converged"], record.converged_at(2));
    EXPECT_EQ(j["elapsed_seconds"], 12.5);
}

TEST_F(ResultsJson, RecordsWhichIterationOfHowMany) {
    const json j = read_back();
    EXPECT_EQ(j["format"], "olgui-results");
    EXPECT_EQ(j["format_version"], results_format_version);
    EXPECT_EQ(j["program"]["version"], program_version);
    EXPECT_EQ(j["program"]["revision"], source_revision);
    // The iteration reported is r.q and the total is the number planned. The convergence arrays
    // have the planned length from the start, here 4 with 2 filled.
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
    const json end = json::parse(
        results_text({p, g, inputs, r, record}, 0, {true, "../fa1a.txt", "0123456789abcdef"}));
    EXPECT_EQ(end["complete"], true);
    // A braced list of pairs that each start with a string makes a JSON object. Comparing whole
    // objects also rules out further keys in the report entry.
    EXPECT_EQ(end["report"], (json{{"file", "../fa1a.txt"}, {"digest", "0123456789abcdef"}}));
}

TEST_F(ResultsJson, ValuesThatAreNotFiniteBecomeNull) {
    // JSON has no notation for NaN or infinity, and a bare nan in the text would make the parse
    // below fail.
    r.gini.ginik = std::nan("");
    r.stats.welfare = -std::numeric_limits<double>::infinity();
    r.stats.gk(2) = std::numeric_limits<double>::infinity();
    const std::string text = results_text({p, g, inputs, r, record}, 0);
    const json j = json::parse(text);
    EXPECT_TRUE(j["results"]["ginik"].is_null());
    EXPECT_TRUE(j["results"]["welfare"].is_null());
    // Element 1 is gk(2). Its neighbour must remain a number: one bad value may not blank the
    // whole array.
    EXPECT_TRUE(j["distributions"]["assets"]["mass"][1].is_null());
    EXPECT_TRUE(j["distributions"]["assets"]["mass"][0].is_number());
}

TEST_F(ResultsJson, ScenarioAndTheKeysReadForIt) {
    // The last two rows lie outside 1 to 5. Both get the same words as scenario 2, but only 7
    // comes with the fixed values: in this table those keys are there from 2 upwards and absent
    // for 1 and 0.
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
        // Only the number changes between the rounds, so the words and the set of keys must follow
        // from it alone.
        p.scen = c.scen;
        const json j = read_back();
        const json& s = j["scenario"];
        EXPECT_EQ(s["number"], c.scen);
        EXPECT_EQ(s["prices"], c.prices);
        EXPECT_EQ(s["minimum_income"], c.minimum_income);
        EXPECT_EQ(s["transfers"], c.transfers);
        EXPECT_EQ(s["hours"], c.hours);
        EXPECT_EQ(s["ui_spending"], c.ui_spending);
        // The five keys appear together or not at all.
        for (const char* key : {"gexpui", "r0", "w0", "tr0", "labor0"})
            EXPECT_EQ(j["parameters"].contains(key), c.has_fixed_values) << key;
    }
}

} // namespace
} // namespace olgui
