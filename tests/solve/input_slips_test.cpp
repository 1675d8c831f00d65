// Slips in the inputs, with and without --strict and --set.
#include "bad_input_case.hpp"
#include "end_to_end.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

using namespace olgui::testing;
using namespace olgui::bad_input;

const std::string warning = "olgui: warning: Parameter.txt";
// Closing message of a run that --strict ends. The faults stand above it in the same words as
// without the flag, but after "olgui: " and not "olgui: warning: ", which is why those cases
// cannot use the constant above. They expect status 2 where the same input without --strict gives
// 0; varw = -0.2 appears both ways. A --set value that is not one number is refused with a message
// of its own, so the case that joins both flags does not look for this one.
const std::string strict_end =
    "olgui: --strict: the inputs have the faults above; nothing was computed";

// Every number of germanprod.txt written with a decimal comma.
void decimal_commas(const fs::path& dir) {
    // The file is read whole, changed in memory and written back under the same name. A comma
    // separates numbers, so 0.66351 turned into 0,66351 reads as 0 and 66351. Each value thus
    // yields two, and the 40 needed are reached after 20 of the original ones; that is why the
    // profile still passes the count and the run goes on with a warning instead of stopping with
    // an error.
    std::string text = read_file(dir / "germanprod.txt");
    // The loop variable is a reference, so the assignment changes the text itself; with a plain
    // char it would change a copy and the profile would stay as it was. One character replaces
    // one, so the line ends and the length are kept.
    for (char& c : text)
        if (c == '.') c = ',';
    // Two cases take this function as their edit and differ in the flags:
    // decimal_commas_in_the_profile expects a warning and 20 iterations, strict_on_the_profile the
    // same words as an error and status 2. The numbers are wrong but readable: the part after a
    // comma becomes an efficiency of its own, as large as 66351, so savings reach the top of the
    // grid and the first case also expects the advice to raise kmax.
    write(dir / "germanprod.txt", text);
}

// A slip the model can compute with gives a warning and status 0; one it cannot, such as gam1 = 1,
// gives status 2. Both can come together: lmax = 0 shrinks the range of labor0 to [0, 0], so its
// 0.3774 draws a warning beside the error. --set is stricter than the file: varw=0,2 in the file
// is read as 0 with a warning, while --set varw=0,7 is refused, though blanks around a number
// pass. In set_supplies_a_missing_key, theta=0.6 stands in for the removed line, so the results
// must stay.
INSTANTIATE_TEST_SUITE_P(
    Slips, InputFiles,
    ::testing::Values(
        Case{"decimal_comma",
             set_value("varw", "0,2"),
             0,
             {warning + ":8: varw=0,2 is read as varw = 0: a comma ends a number; for 0.2 "
                        "write a decimal point"},
             {},
             20},
        Case{"decimal_commas_in_the_profile",
             decimal_commas,
             0,
             {"olgui: warning: germanprod.txt: 0,66351 reads as the two numbers 0 and 66351: the "
              "numbers look written with decimal commas; write 0.66351"},
             // The numbers cut in two make a profile whose savings hit the grid's top.
             {"olgui: warning: ", "raise kmax"},
             20},
        Case{"value_that_starts_with_a_comma",
             set_value("varw", ",2"),
             0,
             {warning + ":8: varw=,2 sets nothing: a value that starts with a comma or a slash "
                        "leaves varw at 0"},
             {},
             20,
             true},
        Case{"key_typo",
             set_line("varw", "vraw=0.2"),
             0,
             missing("varw") +
                 std::vector<std::string>{warning + ":8: vraw is not a key and is ignored; did "
                                                    "you mean varw?"},
             {},
             20},
        Case{"key_in_upper_case",
             set_line("varw", "VARW=0.2"),
             0,
             missing("varw") + std::vector<std::string>{warning + ":8: VARW is not a key and is "
                                                                  "ignored; did you mean varw?"},
             {},
             20},
        Case{"unknown_key_nothing_like_a_key",
             file("Parameter.txt",
                  "discount_rate=0.01\n" + read_file(OLGUI_TEST_DATA "/scen3/Parameter.txt")),
             0,
             {warning + ":1: discount_rate is not a key and is ignored"},
             {},
             20,
             true},
        Case{"blank_before_the_equals_sign",
             set_line("varw", "varw = 0.2"),
             0,
             missing("varw") +
                 std::vector<std::string>{warning + ":8: \"varw = 0.2\" does not set varw: "
                                                    "the key must start the line, with "
                                                    "no blank before the =, as in varw=0.2"},
             {},
             20},
        Case{"scenario_keys_in_scenario_1",
             set_value("scen", "1"),
             0,
             {warning + ":17: gexpui is read only above scenario 1 and is ignored (scen = 1)",
              warning + ":18: r0 is read only above scenario 1 and is ignored (scen = 1)",
              warning + ":19: w0 is read only above scenario 1 and is ignored (scen = 1)",
              warning + ":20: tr0 is read only above scenario 1 and is ignored (scen = 1)",
              warning + ":21: labor0 is read only above scenario 1 and is ignored (scen = 1)"},
             {},
             20},
        // varw is not used in scenario 3: the results stay.
        Case{"value_out_of_its_range",
             set_value("varw", "-0.2"),
             0,
             {warning + ": varw = -0.2 is outside its usual range 0 or above"},
             {},
             20,
             true},
        Case{"scenario_above_5",
             set_value("scen", "7"),
             0,
             {warning + ": scen = 7 is outside 1..5 and runs as scenario 2: prices from capital "
                        "and labour, chosen hours, gexpui and tr0 as read"},
             {},
             20},
        Case{"leisure_curvature_of_1",
             set_value("gam1", "1"),
             2,
             {},
             {"olgui: Parameter.txt: gam1 = 1 is not allowed: the leisure term divides by 1 - "
              "gam1"}},
        Case{"unemployment_share_above_1",
             set_value("ur", "2"),
             2,
             {},
             {"olgui: Parameter.txt: ur = 2 is outside [0, 1]: it is the share of newborns who "
              "start unemployed"}},
        Case{"unemployment_share_below_0",
             set_value("ur", "-0.1"),
             2,
             {},
             {"olgui: Parameter.txt: ur = -0.1 is outside [0, 1]: it is the share of newborns who "
              "start unemployed"}},
        Case{"no_asset_grid",
             set_value("kmax", "0"),
             2,
             {},
             {"olgui: Parameter.txt: kmax = 0 must be above 0: it is the upper end of the asset "
              "grid"}},
        Case{"hours_above_the_time_endowment",
             set_value("lmax", "1.5"),
             2,
             {},
             {"olgui: Parameter.txt: lmax = 1.5 is outside (0, 1]: it is the maximum hours as a "
              "share of the time endowment"}},
        Case{"no_hours",
             set_value("lmax", "0"),
             2,
             {warning + ": labor0 = 0.3774 is outside its usual range [0, lmax]"},
             {"olgui: Parameter.txt: lmax = 0 is outside (0, 1]", "time endowment"}},
        // A grid too short for the savings of the old.
        Case{"top_of_the_asset_grid",
             set_value("kmax", "4"),
             0,
             {},
             {"olgui: warning: ",
              " % of the households hold the largest asset grid point (kmax = "
              "4), most at age ",
              " of that age); their savings are cut off there: raise kmax"},
             20},
        Case{"strict_turns_a_warning_into_an_error",
             set_value("varw", "-0.2"),
             2,
             {"olgui: Parameter.txt: varw = -0.2 is outside its usual range 0 or above"},
             {strict_end},
             0,
             false,
             0,
             {"--strict"}},
        Case{"strict_turns_a_notice_into_an_error",
             set_line("theta", ""),
             2,
             missing("theta"),
             {strict_end},
             0,
             false,
             0,
             {"--strict"}},
        Case{"strict_on_the_profile",
             decimal_commas,
             2,
             {"olgui: germanprod.txt: 0,66351 reads as the two numbers 0 and 66351: the numbers "
              "look written with decimal commas; write 0.66351"},
             {strict_end},
             0,
             false,
             0,
             {"--strict"}},
        // --set takes the place of the file's line, with its syntax and errors.
        Case{"set_supplies_a_missing_key",
             set_line("theta", ""),
             0,
             {},
             {},
             20,
             true,
             0,
             {"--set", "theta=0.6"}},
        Case{"set_with_an_unknown_key",
             no_change,
             2,
             {},
             {"olgui: --set thetta=0.7: \"thetta\" is not a key of Parameter.txt; did you mean "
              "theta?"},
             0,
             false,
             0,
             {"--set", "thetta=0.7"}},
        Case{"set_without_a_value",
             no_change,
             2,
             {},
             {"olgui: --set theta: expected KEY=VALUE"},
             0,
             false,
             0,
             {"--set", "theta"}},
        Case{"set_with_a_bad_value",
             no_change,
             2,
             {},
             {"olgui: --set: the value of theta is not a number: \"0.7x\""},
             0,
             false,
             0,
             {"--set", "theta=0.7x"}},
        Case{"set_with_an_undefined_value",
             no_change,
             2,
             {},
             {"olgui: --set gam1 = 1 is not allowed: the leisure term divides by 1 - gam1"},
             0,
             false,
             0,
             {"--set", "gam1=1"}},
        // A --set value is one number: what the file's syntax would cut off
        // after a separator is refused, --strict or not, before any computation.
        Case{"set_with_a_decimal_comma",
             no_change,
             2,
             {},
             {"olgui: --set varw=0,7: \"0,7\" is not one number; for 0.7 write a decimal point"},
             0,
             false,
             0,
             {"--set", "varw=0,7"}},
        Case{"set_with_a_fraction",
             no_change,
             2,
             {},
             {"olgui: --set theta=1/3: \"1/3\" is not one number; a --set value is one number, "
              "with nothing after it"},
             0,
             false,
             0,
             {"--set", "theta=1/3"}},
        Case{"set_with_a_list_under_strict",
             no_change,
             2,
             {},
             {"olgui: --set theta=0.5,0.6: \"0.5,0.6\" is not one number; a --set value is one "
              "number, with nothing after it"},
             0,
             false,
             0,
             {"--strict", "--set", "theta=0.5,0.6"}},
        Case{"set_with_two_words",
             no_change,
             2,
             {},
             {"olgui: --set nk=30 40: \"30 40\" is not one number; a --set value is one number, "
              "with nothing after it"},
             0,
             false,
             0,
             {"--set", "nk=30 40"}},
        Case{"set_with_blanks_around_the_number",
             no_change,
             0,
             {},
             {},
             20,
             true,
             0,
             {"--set", "theta= 0.6\t"}}),
    name_of);

} // namespace
} // namespace olgui
