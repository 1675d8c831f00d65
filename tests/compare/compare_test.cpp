/*
 * Checks how two solved economies are compared, first on hand-made values and then through the
 * built program. The early tests call the gain formula and compare_economies directly, with
 * Welfare and Economy values whose right answer can be worked out on paper. The later ones make
 * results documents in a scratch directory with run_olgui, often edit the JSON to set up one
 * condition, and run the compare command on them, looking at exit status, standard output and
 * standard error. The --refine tests build on two helpers that write the documents to compare, so
 * those helpers must have run in a directory before compare reads from it.
 */
#include "compare/comparison_format.hpp"
#include "compare/value_text.hpp"
#include "compare/welfare_gain.hpp"
#include "end_to_end.hpp"
#include "latex_rows.hpp"
#include "toolbox/input_error.hpp"
#include "traced_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace olgui::compare {
namespace {

// A reform whose welfare is that of the baseline with every consumption
// scaled by 1 + gain: the formula must give the gain back.
TEST(WelfareGain, RecoversAKnownGain) {
    // Here s picks the branch of the formula and gain is the number that has to come back. The
    // cases lie on both sides of s = 1 and on it, with gains, losses and no change.
    struct Case {
        double s, gain;
    };
    const Case cases[] = {{2, 0}, {2, 0.05}, {2, -0.03}, {0.5, 0.1}, {1, 0}, {1, 0.02}, {1, -0.2}};
    for (const Case& c : cases) {
        Welfare b;
        // With s = 2 the consumption part is negative and with s = 0.5 it is positive. A wrong
        // sign would describe a welfare that no positive consumption gives, and the ratio inside
        // the formula would no longer stand for a scaling.
        b.consumption = c.s > 1 ? -2.65 : 2.65; // the sign of c^(1 - s) / (1 - s)
        b.leisure = -0.41;
        b.total = b.consumption + b.leisure;
        b.discounted_mass = 0.755;
        Welfare reform = b;
        if (c.s == 1) {
            // With log utility a scaling of consumption adds log(1 + gain) in each period, so the
            // total moves by the discounted mass times that. A gain of 0.02 adds 0.755 * 0.0198,
            // about 0.01495, whatever the consumption part is.
            reform.total = b.total + b.discounted_mass * std::log(1 + c.gain);
        } else {
            // Consumption scaled by 1 + gain scales its part of welfare by (1 + gain)^(1 - s),
            // while leisure stays. For s = 2 and a gain of 0.05 the total goes from -3.06 to -2.65
            // / 1.05 - 0.41, about -2.934; the inverse is (-2.934 + 0.41) / -2.65 = 0.952, raised
            // to -1, which is 1.05.
            reform.total = std::pow(1 + c.gain, 1 - c.s) * b.consumption + b.leisure;
        }
        // The reform changes in its total alone and keeps the baseline's parts, so the gain must
        // be found from the baseline's parts and the two totals.
        EXPECT_NEAR(consumption_equivalent(c.s, b, reform), c.gain, 1e-12)
            << "s " << c.s << ", gain " << c.gain;
    }
}

// Parts of a real run, whose sum is not the welfare to the last bit: the
// economy against itself still gains exactly nothing.
TEST(WelfareGain, IsExactlyZeroForEqualWelfare) {
    // The order is total, consumption, leisure, discounted mass. The digits matter: rounding them
    // could make the parts add up exactly, and the test would lose its point.
    const Welfare w{-3.212890766763765, -2.776041063500894, -0.4368497032628717,
                    0.7550355409563776};
    // Guards the premise. If the parts did add up, a formula that subtracts leisure from the total
    // and divides by consumption would give 0 by luck, and the loop below would prove nothing.
    ASSERT_NE(w.consumption + w.leisure, w.total);
    // The comparison is exact, without a tolerance, and covers s = 1 as well as values on both
    // sides of it.
    for (const double s : {0.5, 1.0, 2.0, 3.0})
        EXPECT_EQ(consumption_equivalent(s, w, w), 0.0) << s;
}

// The gain has to be NaN, not some number, when the formula has no meaning for its input. Three
// causes are covered: a reform that no scaling of the baseline can match, an undefined figure that
// the formula needs, and a welfare that is only the mark of an empty cell.
TEST(WelfareGain, UndefinedWhereNoGainReachesTheReformOrAWelfareIsNoUtility) {
    const Welfare base{-3, -2.6, -0.4, 0.755};
    const double nan = std::nan("");
    // A newborn without a feasible choice: the welfare is the mark of an
    // empty cell, its parts undefined.
    const Welfare infeasible{-3.569040872267284e+27, nan, nan, nan};
    // The infeasible rows are the treacherous ones, because the plain formula gives a number for
    // them. With s = 2 the ratio is about 3.57e27 / 2.6, its inverse is nearly 0, and the gain
    // would come out as a believable -100 %.
    struct Case {
        double s;
        Welfare base, reform;
    };
    // In the first row the leisure part is -0.4 and the scaled consumption part stays negative for
    // s = 2, so no gain lifts the baseline above -0.4. The reform's 1.0 gives a ratio of 1.4 /
    // -2.6, which is negative and belongs to no scaling.
    const Case cases[] = {
        {2, base, {1.0, -2, 3, 0.755}}, // above any scaled baseline
        {2, {-3, nan, -0.4, 0.755}, base},
        {2, base, infeasible},
        {1, base, infeasible},
        {2, infeasible, base},
        {1, infeasible, base},
        {1, {-3, -2.6, -0.4, nan}, base}, // a document without the mass
    };
    // NaN is unequal to itself, so the result has to be tested with isnan; an equality check could
    // not pass.
    for (const Case& c : cases)
        EXPECT_TRUE(std::isnan(consumption_equivalent(c.s, c.base, c.reform)))
            << "s " << c.s << ", reform " << c.reform.total;
}

// Builds a minimal economy that is comparable with any other one built here for the same s. The
// tests change one thing in a copy, so what they observe comes from that change. The source is the
// name that the messages use for the economy.
Economy economy(const std::string& source, double s) {
    Economy e;
    e.source = source;
    e.parameters = {{"s", s},      {"gam0", 0.1}, {"gam1", 10}, {"b", 0.99},
                    {"ur", 0.1},   {"nk", 40},    {"kmax", 12}, {"nl", 5},
                    {"lmax", 0.7}, {"varb", 0.4}, {"scen", 1}};
    // The parts add up to the welfare, -2.6 - 0.4 = -3. The discounted mass is left out on
    // purpose: for s = 2 the gain does without it, and the test of older documents relies on its
    // absence.
    e.results = {{"welfare", -3}, {"welfare_consumption", -2.6}, {"welfare_leisure", -0.4}};
    e.profile = {0.5, 0.75, 1.0};
    return e;
}

// Each case makes one change to an otherwise identical reform, and both entry points must turn it
// down: welfare_gain by returning NaN, compare_economies by throwing an InputError that names the
// reason.
TEST(Comparison, RefusesEconomiesThatAreNotComparable) {
    // The reason is a piece of the message, not all of it. A parameter that is missing on one side
    // counts as a difference, as the erased gam1 shows, and ages are counted from 1, so profile[1]
    // is reported as age 2.
    const struct {
        const char* what;
        std::function<void(Economy&)> change;
        const char* reason;
    } cases[] = {
        {"s", [](Economy& e) { e.parameters["s"] = 1; }, "s is 2 in a.json and 1 in b.json"},
        {"gam1", [](Economy& e) { e.parameters.erase("gam1"); }, "the utilities differ"},
        {"nk", [](Economy& e) { e.parameters["nk"] = 400; },
         "the grids differ, so their welfare levels cannot be compared"},
        {"lmax", [](Economy& e) { e.parameters["lmax"] = 0.8; }, "lmax is 0.7 in a.json and 0.8"},
        {"profile", [](Economy& e) { e.profile[1] = 0.8; },
         "the efficiency profiles differ: at age 2 it is 0.75 in a.json and 0.8 in b.json"},
        {"assets", [](Economy& e) { e.assets = "continuous"; },
         "the saving choices differ, so their welfare levels cannot be compared: a value "
         "depends on the model it is computed in (solve both with the same --assets): assets is "
         "grid in a.json and continuous in b.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Economy reform = economy("b.json", 2);
        c.change(reform);
        // The same pair is first given to the function that does not throw, so the two cannot
        // drift apart on what is comparable.
        EXPECT_TRUE(std::isnan(welfare_gain(economy("a.json", 2), reform)));
        // Reaching the line after the call means that nothing was thrown, which is recorded as a
        // failure. An exception of another type is not caught here and fails the test through
        // gtest.
        try {
            compare_economies(economy("a.json", 2), reform);
            ADD_FAILURE() << "compared";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// Differences in inputs that leave the welfare comparable are listed, not refused. The test
// follows one comparison through its structure and its text, CSV and JSON forms.
TEST(Comparison, ListsTheInputsInWhichTheyDiffer) {
    Economy reform = economy("b.json", 2);
    reform.parameters["varb"] = 0.3;
    reform.parameters["scen"] = 2;
    reform.parameters["gexpui"] = 0; // read only above scenario 1
    const Comparison c = compare_economies(economy("a.json", 2), reform);
    // Stops the test on a wrong count, since the lines below index the three entries.
    ASSERT_EQ(c.differing.size(), 3u);
    EXPECT_EQ(c.differing[0].key, "varb"); // in the order of the parameter file
    EXPECT_EQ(c.differing[0].base, 0.4);
    EXPECT_EQ(c.differing[0].reform, 0.3);
    EXPECT_EQ(c.differing[1].key, "scen");
    EXPECT_EQ(c.differing[2].key, "gexpui");
    // A key that only the reform has is still listed, with NaN as the baseline's value; the JSON
    // form below turns that into null.
    EXPECT_TRUE(std::isnan(c.differing[2].base));

    const std::string text = comparison_text(c);
    EXPECT_NE(text.find("inputs that differ"), std::string::npos) << text;
    // The line ends in the search text fix the whole row, column widths included, so a change of
    // the table's layout has to be made here too.
    EXPECT_NE(text.find("\nvarb                                  0.4              0.3\n"),
              std::string::npos)
        << text;
    // The search stops at -0.1 without a line end because 0.3 - 0.4 in doubles is not exactly -0.1
    // and may be printed with more digits.
    EXPECT_NE(comparison_csv(c).find("\nparameters.varb,0.4,0.3,-0.1"), std::string::npos);
    const nlohmann::json doc = nlohmann::json::parse(comparison_json(c));
    EXPECT_EQ(doc["inputs_differing"][2],
              nlohmann::json::parse(R"({"key": "gexpui", "base": null, "reform": 0})"));
    // Two economies that differ in their source name alone count as having the same inputs.
    EXPECT_NE(comparison_text(compare_economies(economy("a.json", 2), economy("b.json", 2)))
                  .find("the inputs are the same"),
              std::string::npos);
}

// A run that did not converge is still compared. The reader gets a warning that names the
// document, in contrast to the refusals above, which throw.
TEST(Comparison, WarnsOfARunThatDidNotConverge) {
    Economy reform = economy("b.json", 2);
    reform.converged = false;
    const Comparison c = compare_economies(economy("a.json", 2), reform);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("b.json did not converge"), std::string::npos);
}

// A document of an older olgui has no discounted mass: with s = 1 there is
// no gain then, and the comparison says why; with s = 2 none is needed.
TEST(Comparison, AnOlderDocumentHasAGainOnlyWhereItNeedsNoDiscountedMass) {
    // Both documents lack the mass at first. With s = 1 a single warning is expected, and it names
    // the baseline, whose mass the formula uses.
    for (const double s : {1.0, 2.0}) {
        Economy base = economy("a.json", s), reform = economy("b.json", s);
        reform.results["welfare"] = -2.9;
        const Comparison without = compare_economies(base, reform);
        EXPECT_EQ(std::isnan(without.cev), s == 1) << s;
        EXPECT_EQ(without.warnings.size(), s == 1 ? 1u : 0u) << s;
        if (s == 1) {
            EXPECT_NE(without.warnings[0].find("a.json records no welfare_discounted_mass"),
                      std::string::npos)
                << without.warnings[0];
        }
        // Adding the mass to the baseline is enough, although the reform still has none.
        base.results["welfare_discounted_mass"] = 0.755;
        // The welfare rises by 0.1, from -3 to -2.9. For s = 1 the gain is exp(0.1 / 0.755) - 1,
        // about 0.142. For s = 2 the ratio is (-2.9 + 0.4) / -2.6 = 2.5 / 2.6, and its inverse
        // less 1 is 0.04.
        EXPECT_NEAR(compare_economies(base, reform).cev,
                    s == 1 ? std::expm1(0.1 / 0.755) : 1 / (1 - 0.1 / 2.6) - 1, 1e-15);
    }
}

// When the two runs differ in update, stopping rule or starting values, one warning has to say
// which. The first case changes nothing and guards against a warning that comes regardless.
TEST(Comparison, WarnsOfTwoRunsSolvedDifferently) {
    // The tolerance is optional and comes before the iteration limit: with it the stopping rule
    // reads --tol 1e-12, and once a case resets it the same method reads --iterations 500.
    const SolveMethod method{"damped", 1e-12, 500, {{"kbar", 2.5}, {"tau", 0.2}}};
    const struct {
        std::function<void(SolveMethod&)> change;
        const char* said; // empty: no warning
    } cases[] = {
        {[](SolveMethod&) {}, ""},
        {[](SolveMethod& m) { m.update = "anderson"; }, "update damped against anderson"},
        {[](SolveMethod& m) { m.tolerance = 1e-9; },
         "stopping rule --tol 1e-12 against --tol 1e-09"},
        {[](SolveMethod& m) { m.tolerance.reset(); }, "against --iterations 500"},
        {[](SolveMethod& m) { m.start["kbar"] = 1.25; },
         "start kbar=2.5 tau=0.2 against kbar=1.25"},
    };
    for (const auto& c : cases) {
        Economy base = economy("a.json", 2), reform = economy("b.json", 2);
        // Both sides get the same method before the reform's copy is changed, so the warning can
        // only stem from that change.
        base.method = reform.method = method;
        c.change(*reform.method);
        const Comparison cmp = compare_economies(base, reform);
        if (std::string(c.said).empty()) {
            // The message after << is evaluated on failure alone, so front() is not called on an
            // empty list.
            EXPECT_TRUE(cmp.warnings.empty()) << cmp.warnings.front();
            continue;
        }
        ASSERT_EQ(cmp.warnings.size(), 1u) << c.said;
        EXPECT_NE(cmp.warnings[0].find("the two were solved differently"), std::string::npos);
        EXPECT_NE(cmp.warnings[0].find(c.said), std::string::npos) << cmp.warnings[0];
    }
}

// One run of the small case: its welfare parts add up, and the three forms
// of a comparison agree.
TEST(Comparison, OfRealRunsInEveryForm) {
    using namespace olgui::testing;
    ScratchDir dir;
    copy_case("small", dir.path());
    // This document is the source of the edited ones below, so the model is solved just once and
    // the rest of the test compares files.
    ASSERT_EQ(run_olgui(dir.path(), {"--quiet", "--json", "results.json"}).status, 0);
    nlohmann::json doc = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    // A reference into doc, not a copy: doc has to stay unchanged while r is in use, which is why
    // the edits below go to copies.
    const nlohmann::json& r = doc["results"];
    const double welfare = r["welfare"].get<double>();
    EXPECT_NEAR(r["welfare_consumption"].get<double>() + r["welfare_leisure"].get<double>(),
                welfare, 1e-12 * std::abs(welfare));

    // A reform with the baseline's parts scaled by a 1 % gain in consumption.
    nlohmann::json reform = doc;
    const double s = doc["parameters"]["s"].get<double>();
    // Only the total is rewritten, by the same rule as in the formula test: the consumption part
    // times 1.01^(1 - s), plus leisure. The reform's own parts stay those of the baseline.
    reform["results"]["welfare"] = std::pow(1.01, 1 - s) * r["welfare_consumption"].get<double>() +
                                   r["welfare_leisure"].get<double>();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program reads it.
    std::ofstream(dir.path() / "reform.json") << reform.dump();

    // Against itself the gain is 0 exactly, not a rounding error of it.
    const RunResult self = run_olgui(dir.path(), {"compare", ".", "results.json", "--json"});
    ASSERT_EQ(self.status, 0) << self.err;
    EXPECT_EQ(nlohmann::json::parse(self.out)["cev"].get<double>(), 0.0);
    // A directory is accepted in place of a document. The line end in the search text matters: a
    // tiny gain printed with more digits would not match "+0 %".
    EXPECT_NE(run_olgui(dir.path(), {"compare", ".", "."})
                  .out.find("consumption-equivalent variation of newborns: +0 %\n"),
              std::string::npos);

    const RunResult text = run_olgui(dir.path(), {"compare", "results.json", "reform.json"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("consumption-equivalent variation of newborns: +1 %"),
              std::string::npos)
        << text.out;
    const RunResult json =
        run_olgui(dir.path(), {"compare", "results.json", "reform.json", "--json"});
    // JSON and CSV give the gain as a fraction, 0.01, where the text gives it in percent, 1.
    EXPECT_NEAR(nlohmann::json::parse(json.out)["cev"].get<double>(), 0.01, 1e-12);
    const RunResult csv =
        run_olgui(dir.path(), {"compare", "results.json", "reform.json", "--csv"});
    const std::vector<std::string> lines = split_lines(csv.out);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests for a prefix. That prefix is six characters long, so substr(6)
    // starts at the number, and stod stops at whatever follows it.
    EXPECT_EQ(lines.back().rfind("cev,,,", 0), 0u) << lines.back();
    EXPECT_NEAR(std::stod(lines.back().substr(6)), 0.01, 1e-12);

    // The LaTeX table holds the figures of the JSON to its digits, the gain
    // in percent, with the printed table unchanged.
    const RunResult latex = run_olgui(
        dir.path(), {"compare", "results.json", "reform.json", "--json", "--latex", "gain.tex"});
    ASSERT_EQ(latex.status, 0) << latex.err;
    EXPECT_EQ(latex.out, json.out);
    const auto rows = latex_rows(read_file(dir.path() / "gain.tex"));
    const nlohmann::json figures = nlohmann::json::parse(json.out)["rows"];
    ASSERT_EQ(rows.size(), figures.size() + 2); // the header and the gain
    // The order is that of the rows in the JSON, because the loop pairs labels[i] with figures[i].
    // A row added or moved there has to be followed here.
    const std::string labels[] = {"r", "w", "k/y", "knew", "output", "tau", "urate"};
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        SCOPED_TRACE(labels[i]);
        ASSERT_EQ(rows.count(labels[i]), 1u);
        const std::vector<std::string>& row = rows.at(labels[i]);
        ASSERT_EQ(row.size(), 5u);
        // Rounding to four significant digits moves a value by at most 5e-4 of itself, the worst
        // case being one that starts with 1.000.
        EXPECT_NEAR(latex_value(row[1]), figures[i]["base"].get<double>(),
                    5e-4 * std::abs(figures[i]["base"].get<double>()));
        EXPECT_NEAR(latex_value(row[2]), figures[i]["reform"].get<double>(),
                    5e-4 * std::abs(figures[i]["reform"].get<double>()));
    }
    EXPECT_EQ(latex_value(rows.at("Gain of newborns (consumption)")[3]), 1.0);
    const RunResult nowhere =
        run_olgui(dir.path(), {"compare", "results.json", "reform.json", "--latex", "no/gain.tex"});
    // A table that cannot be written fails the command with nothing on standard output, so no one
    // takes half a result for a whole one.
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_NE(nowhere.err.find("--latex no/gain.tex: no directory no"), std::string::npos)
        << nowhere.err;

    // The comparison goes by the parameters recorded in the document, so editing the file is
    // enough and no further run is needed. The changed welfare does not matter, as the refusal
    // comes first.
    reform["parameters"]["gam1"] = 2.0;
    std::ofstream(dir.path() / "other.json") << reform.dump();
    const RunResult refused = run_olgui(dir.path(), {"compare", "results.json", "other.json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the utilities differ"), std::string::npos) << refused.err;

    nlohmann::json finer = doc;
    finer["parameters"]["nk"] = 400;
    std::ofstream(dir.path() / "finer.json") << finer.dump();
    const RunResult grids = run_olgui(dir.path(), {"compare", "results.json", "finer.json"});
    EXPECT_EQ(grids.status, 2);
    EXPECT_NE(grids.err.find("the grids differ"), std::string::npos) << grids.err;
}

// A reform in which a newborn has no feasible choice: its welfare is the
// mark of an empty cell, not a utility, and there is no gain to report.
TEST(Comparison, AReformWithoutAFeasibleNewbornHasNoGain) {
    using namespace olgui::testing;
    ScratchDir dir;
    copy_case("small", dir.path());
    // The reform's second iteration has a newborn without a feasible choice.
    const std::vector<std::string> two = {"--quiet", "--iterations", "2", "--json"};
    // Takes args by value, so the shared list is left as it is for the next call.
    auto with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    ASSERT_EQ(run_olgui(dir.path(), with(two, {"base.json"}), two_threads).status, 0);
    ASSERT_EQ(run_olgui(dir.path(),
                        with(two, {"reform.json", "--set", "scen=2", "--set", "gexpui=0", "--set",
                                   "r0=0.02", "--set", "w0=1.4", "--set", "tr0=0", "--set",
                                   "labor0=0.37"}),
                        two_threads)
                  .status,
              0);
    const nlohmann::json reform = nlohmann::json::parse(read_file(dir.path() / "reform.json"));
    // Guards the premise: a real welfare here is a small number, while the mark of an empty cell
    // is hugely negative. If the model changed so that the newborn had a choice, the test should
    // stop here and not pass or fail for another reason.
    ASSERT_LT(reform["results"]["welfare"].get<double>(), -1e20) << "no infeasible newborn";

    const RunResult text = run_olgui(dir.path(), {"compare", "base.json", "reform.json"});
    // An undefined gain is an answer and not an error, so the status stays 0.
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("consumption-equivalent variation of newborns: undefined\n"),
              std::string::npos)
        << text.out;
    const RunResult json = run_olgui(dir.path(), {"compare", "base.json", "reform.json", "--json"});
    // JSON has no NaN, so the undefined gain appears as null.
    EXPECT_TRUE(nlohmann::json::parse(json.out)["cev"].is_null()) << json.out;
}

// The third scenario's small case has two fixed points: solved damped and
// with Anderson's update it lands on different ones, and a comparison of
// the two must say that they were solved differently.
TEST(Comparison, OfTwoRunsSolvedDifferentlyWarns) {
    using namespace olgui::testing;
    ScratchDir dir;
    copy_case("scen3", dir.path());
    ASSERT_EQ(
        run_olgui(dir.path(), {"--quiet", "--tol", "1e-12", "--json", "damped.json"}, two_threads)
            .status,
        0);
    ASSERT_EQ(run_olgui(dir.path(),
                        {"--quiet", "--tol", "1e-9", "--update", "anderson", "--json", "a.json"},
                        two_threads)
                  .status,
              0);
    const RunResult r = run_olgui(dir.path(), {"compare", "damped.json", "a.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so a second warning, such as one about a run that
    // did not converge, would fail the test too.
    EXPECT_EQ(r.err, "olgui: warning: the two were solved differently (update damped against "
                     "anderson; stopping rule --tol 1e-12 against --tol 1e-09): where the model "
                     "has more than one equilibrium on these grids, they may be different ones; "
                     "a --tol run with --check-unique tells\n");
    // How a run was solved is not one of its inputs: the warning reports it, and the list of
    // differing inputs stays empty.
    EXPECT_NE(r.out.find("the inputs are the same"), std::string::npos) << r.out;
}

// The small third-scenario case and its reform (theta 0.65), each solved
// as `how` says on its own grids and on nk = 60, nl = 8, by hand: base.json,
// reform.json, base60.json and reform60.json in `dir`.
void documents_on_both_grids(const std::filesystem::path& dir,
                             const std::vector<std::string>& how) {
    using namespace olgui::testing;
    copy_case("scen3", dir);
    const std::vector<std::pair<const char*, std::vector<std::string>>> runs = {
        {"base.json", {}},
        {"reform.json", {"--set", "theta=0.65"}},
        {"base60.json", {"--set", "nk=60", "--set", "nl=8"}},
        {"reform60.json", {"--set", "theta=0.65", "--set", "nk=60", "--set", "nl=8"}},
    };
    for (const auto& [file, more] : runs) {
        std::vector<std::string> args = {"--quiet", "--json", file};
        args.insert(args.end(), how.begin(), how.end());
        args.insert(args.end(), more.begin(), more.end());
        const RunResult r = run_olgui(dir, args, two_threads);
        // Status 3 is let through because the callers look at the recorded convergence themselves.
        // An ASSERT in a helper leaves the helper alone, so after a failure the calling test still
        // goes on.
        ASSERT_TRUE(r.status == 0 || r.status == 3) << file << ": " << r.err;
    }
}

// --refine solves both economies again from what their documents hold, at
// twice the grids: its gain is the one of the runs a user would make there.
TEST(Comparison, RefinedIsTheGainOfTheSameRunsOnTwiceTheGrids) {
    using namespace olgui::testing;
    ScratchDir dir;
    documents_on_both_grids(dir.path(), {"--tol", "1e-12"});
    const RunResult direct =
        run_olgui(dir.path(), {"compare", "base60.json", "reform60.json", "--json"});
    const RunResult refined = run_olgui(dir.path(), {"compare", "base.json", "reform.json",
                                                     "--json", "--refine", "--threads", "2"});
    ASSERT_EQ(refined.status, 0) << refined.err;
    const nlohmann::json d = nlohmann::json::parse(direct.out),
                         r = nlohmann::json::parse(refined.out);
    // A reference into r, which has to outlive it.
    const nlohmann::json& got = r["refined"];
    EXPECT_EQ(got["nk"], 60);
    EXPECT_EQ(got["nl"], 8);
    EXPECT_EQ(got["tolerance"], 1e-12);
    ASSERT_TRUE(got["cev"].is_number()) << refined.out;
    // Equal to the last bit, not merely close: the refined solve has to repeat the run made by
    // hand, with the same inputs, start and stopping rule.
    EXPECT_EQ(got["cev"].get<double>(), d["cev"].get<double>());
    // Without this, a --refine that solved on the original grids could go unnoticed wherever the
    // grid makes no difference.
    EXPECT_NE(r["cev"], got["cev"]); // the grid moves this gain
    // The gap each refined solve ended at is that of the same run made by hand.
    for (const char* which : {"base", "reform"}) {
        const nlohmann::json run =
            nlohmann::json::parse(read_file(dir.path() / (std::string(which) + "60.json")));
        // Iterations count from 1 and the array from 0, so the last gap of a run of 40 iterations
        // is at index 39.
        const int q = run["iteration"];
        EXPECT_EQ(got["gap"][which], run["convergence"]["gap"][q - 1]) << which;
        EXPECT_EQ(got["converged"][which], run["convergence"]["converged"]) << which;
    }
    EXPECT_NE(refined.err.find("olgui: --refine: solving base.json again at nk = 60, nl = 8 to "
                               "1e-12\n"),
              std::string::npos)
        << refined.err;

    const RunResult text =
        run_olgui(dir.path(), {"compare", "base.json", "reform.json", "--refine"});
    EXPECT_NE(text.out.find("  twice as fine            60      8  "), std::string::npos)
        << text.out;
    // The expected text is built from the JSON figures with the same format, so the two forms are
    // held to the same gaps without fixing their values here.
    EXPECT_NE(text.out.find("  (both solved again to a tolerance of 1e-12, gaps " +
                            shown(got["gap"]["base"].get<double>(), "%.1e") + " and " +
                            shown(got["gap"]["reform"].get<double>(), "%.1e")),
              std::string::npos)
        << text.out;
    const RunResult csv =
        run_olgui(dir.path(), {"compare", "base.json", "reform.json", "--refine", "--csv"});
    const std::vector<std::string> rows = split_lines(csv.out);
    ASSERT_GE(rows.size(), 2u);
    // The gaps stand in the columns of baseline and reform, the gain in the column after them,
    // with empty fields elsewhere so that each row has the same number of columns.
    EXPECT_EQ(rows.back(), "cev_refined,,," + exact(got["cev"].get<double>()) + ",");
    EXPECT_EQ(rows[rows.size() - 2], "gap_refined," + exact(got["gap"]["base"].get<double>()) +
                                         "," + exact(got["gap"]["reform"].get<double>()) + ",,");

    // A document without its inputs cannot be solved again.
    nlohmann::json bare = nlohmann::json::parse(read_file(dir.path() / "reform.json"));
    // The results stay in the document; what goes is the record from which a run could be
    // repeated.
    bare.erase("inputs");
    std::ofstream(dir.path() / "bare.json") << bare.dump();
    const RunResult refused =
        run_olgui(dir.path(), {"compare", "base.json", "bare.json", "--refine"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("bare.json does not record the input b"), std::string::npos)
        << refused.err;
    // The baseline is complete and could have been solved, yet no solve is announced: both
    // documents are checked before the first one starts.
    EXPECT_EQ(refused.err.find("solving"), std::string::npos) << "solved before checking";
}

// Documents of the continuous saving choice are solved again in it: the
// refined gain is that of continuous runs at twice the grids.
TEST(Comparison, RefineSolvesInTheModelOfTheDocuments) {
    using namespace olgui::testing;
    ScratchDir dir;
    documents_on_both_grids(dir.path(),
                            {"--tol", "1e-10", "--update", "anderson", "--assets", "continuous"});
    // The continuous choice meets the tolerance on both grids.
    for (const char* file : {"base.json", "reform.json", "base60.json", "reform60.json"})
        EXPECT_TRUE(nlohmann::json::parse(read_file(dir.path() / file))["convergence"]["converged"]
                        .get<bool>())
            << file;
    const RunResult direct =
        run_olgui(dir.path(), {"compare", "base60.json", "reform60.json", "--json"});
    const RunResult refined = run_olgui(dir.path(), {"compare", "base.json", "reform.json",
                                                     "--json", "--refine", "--threads", "2"});
    ASSERT_EQ(refined.status, 0) << refined.err;
    const nlohmann::json d = nlohmann::json::parse(direct.out),
                         r = nlohmann::json::parse(refined.out);
    ASSERT_TRUE(r["refined"]["cev"].is_number()) << refined.out;
    // A refined solve that fell back to the grid choice would give another number, and this exact
    // comparison would show it.
    EXPECT_EQ(r["refined"]["cev"].get<double>(), d["cev"].get<double>());
}

// Two documents of the small third-scenario case, one iteration each, in
// `dir` as base.json and reform.json (a higher theta); `edit` changes both
// documents before they are written.
void two_documents(const std::filesystem::path& dir,
                   const std::function<void(nlohmann::json&)>& edit = {}) {
    using namespace olgui::testing;
    copy_case("scen3", dir);
    // The first pair spells out its type because the type of the list is deduced from it; a bare
    // braced pair has none to offer.
    for (const auto& [file, more] :
         {std::pair<std::string, std::vector<std::string>>{"base.json", {}},
          {"reform.json", {"--set", "theta=0.65"}}}) {
        // One iteration keeps the documents cheap; the tests that use them need their layout and
        // inputs, not a solution.
        std::vector<std::string> args = {"--quiet", "--iterations", "1", "--json", file};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_EQ(run_olgui(dir, args, two_threads).status, 0);
        // A default-constructed function is empty and tests as false, which leaves the documents
        // as the run wrote them.
        if (!edit) continue;
        nlohmann::json doc = nlohmann::json::parse(read_file(dir / file));
        edit(doc);
        std::ofstream(dir / file) << doc.dump();
    }
}

// Grids recorded in a document are checked before any arithmetic: twice
// the grid must be one a run takes. Three billion points once reached a
// conversion out of range, and a billion an overflow of their double.
TEST(Comparison, RefineRefusesGridsItCannotDouble) {
    using namespace olgui::testing;
    // Twice 1073741824 is 2147483648, one more than a 32-bit int holds, so that row fits in an int
    // until it is doubled. 4.5 is no whole number, and 1 is whole but too small for a grid.
    const struct {
        const char* key;
        double value;
        const char* says;
    } cases[] = {
        {"nk", 3e9, "records nk = 3e+09, which is no grid size"},
        {"nk", 1073741824, "records nk = 1073741824, which is no grid size"},
        {"nl", 4.5, "records nl = 4.5, which is no grid size"},
        {"nk", 1, "records nk = 1, which is no grid size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + exact(c.value));
        ScratchDir dir;
        two_documents(dir.path(), [&](nlohmann::json& doc) {
            // The value is changed in both places that record it, and in both documents. If the
            // two documents disagreed, the comparison would be refused for different grids before
            // the size was looked at.
            doc["parameters"][c.key] = c.value;
            doc["inputs"]["parameters"]["keys"][c.key]["value"] = c.value;
        });
        const RunResult r =
            run_olgui(dir.path(), {"compare", "base.json", "reform.json", "--refine"});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("solving"), std::string::npos) << "solved before checking";
    }
}

// The finer grids' inputs live in a folder of their own under TMPDIR while
// they are solved: a signal that stops the comparison, wherever it comes,
// takes the folder with it, and one left by SIGKILL goes with the next
// --refine.
TEST(Comparison, RefineLeavesNoFolderWhateverStopsIt) {
    using namespace olgui::testing;
    namespace fs = std::filesystem;
    ScratchDir dir;
    two_documents(dir.path());
    const fs::path tmp = dir.path() / "tmp";
    // A temporary directory of the test's own, so that what is found in it can only come from the
    // runs below.
    fs::create_directory(tmp);
    const std::vector<std::string> env = {"OMP_NUM_THREADS=2", "TMPDIR=" + tmp.string()};
    const std::vector<std::string> args = {"compare", "base.json", "reform.json", "--refine"};
    auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp)) names.push_back(e.path().filename());
        return names;
    };
    // Each row gives a point of the run, which occurrence of it to wait for, and the signal to
    // send there. Together they cover the life of the folder from its creation to the solve, with
    // signals that by default end a process.
    const struct {
        const char* what;
        StopAt at;
    } cases[] = {
        {"folder made", {SyscallPoint::folder_made, 1, SIGINT}},
        {"its first file opened", {SyscallPoint::report_created, 1, SIGTERM}},
        {"its second file closing", {SyscallPoint::report_closing, 2, SIGHUP}},
        {"solving", {SyscallPoint::thread_started, 1, SIGUSR1}},
        {"solving, standard error closed", {SyscallPoint::thread_started, 1, SIGPIPE}},
        {"solving, out of CPU time", {SyscallPoint::thread_started, 1, SIGXCPU}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TracedRun r = run_olgui_until(dir.path(), env, c.at, args);
        // An empty directory alone proves little, since a run that finished normally would leave
        // one too. The run must have reached the point and been ended there.
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.killed);
        EXPECT_EQ(left(), std::vector<std::string>{});
    }
    // SIGKILL cannot be caught, so this run has no chance to clean up and its folder must still be
    // there.
    const TracedRun killed =
        run_olgui_until(dir.path(), env, {SyscallPoint::thread_started, 1, SIGKILL}, args);
    EXPECT_TRUE(killed.killed);
    ASSERT_EQ(left().size(), 1u);
    EXPECT_EQ(left().front().rfind("olgui-refine-", 0), 0u) << left().front();
    // This run is stopped as soon as it has made its own folder. An empty directory afterwards
    // means that both that folder and the one left behind are gone.
    const TracedRun next =
        run_olgui_until(dir.path(), env, {SyscallPoint::folder_made, 1, SIGINT}, args);
    EXPECT_TRUE(next.killed);
    EXPECT_EQ(left(), std::vector<std::string>{});
}

// What compare cannot interpret it refuses, with the reason.
TEST(Comparison, RefusesWhatItCannotReadOrInterpret) {
    using namespace olgui::testing;
    namespace fs = std::filesystem;
    ScratchDir dir;
    copy_case("small", dir.path());
    ASSERT_EQ(run_olgui(dir.path(), {"--quiet", "--iterations", "1", "--json", "results.json"},
                        two_threads)
                  .status,
              0);
    const nlohmann::json doc = nlohmann::json::parse(read_file(dir.path() / "results.json"));
    // Writes a changed copy of the good document and returns its name, so a row of the table below
    // creates its file and names it in one expression.
    auto edited = [&](const char* name, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json d = doc;
        change(d);
        std::ofstream(dir.path() / name) << d.dump();
        return std::string(name);
    };
    // Opening a FIFO for reading waits for a writer, and there is none here: compare has to look
    // at the kind of file first, or the test would hang.
    ASSERT_EQ(mkfifo((dir.path() / "fifo.json").c_str(), 0600), 0);
    std::ofstream(dir.path() / "huge.json").close();
    // 100 << 20 is 104857600 bytes, above the limit of 64 MB that the message states. The file is
    // only extended, so no data is written.
    fs::resize_file(dir.path() / "huge.json", std::uintmax_t(100) << 20);
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {edited("v99.json", [](nlohmann::json& d) { d["format_version"] = 99; }),
         "v99.json has format_version 99, a layout this olgui does not know"},
        {edited("v.json", [](nlohmann::json& d) { d.erase("format_version"); }),
         "v.json has no format_version"},
        {edited("empty.json", [](nlohmann::json& d) { d["results"] = nlohmann::json::object(); }),
         "empty.json holds no results"},
        {edited("none.json", [](nlohmann::json& d) { d.erase("results"); }),
         "none.json holds no results"},
        {"fifo.json", "fifo.json: cannot be read: it is a FIFO, not a regular file"},
        {"/dev/zero", "/dev/zero: cannot be read: it is a character device"},
        {"huge.json", "huge.json: cannot be read: it is larger than 64 MB"},
        {"missing.json", "missing.json: file not found"},
        {"Parameter.txt", "Parameter.txt is not a results document of olgui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The first operand is a good document, so the refusal has to come from the second.
        const RunResult r = run_olgui(dir.path(), {"compare", "results.json", c.file});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // "Success" is the system's text for error number 0. It would show up if a message were
        // built from the system error when no system call had failed.
        EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace olgui::compare
