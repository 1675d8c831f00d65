// What a user gets from a profile file that is wrong, from a run that
// cannot go on, and from layouts of the input files that must still read as
// the scenario-3 case.
#include "bad_input_case.hpp"
#include "end_to_end.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

using namespace olgui::testing;
using namespace olgui::bad_input;

// The four cases on the sum of the profile share this ending. They give it as a second expected
// text beside the one that holds the sum, so new wording in the program is followed here once.
const std::string positive_sum = "; they must sum to a positive number";

// Each case edits germanprod.txt and names the exit status and the texts expected on standard
// error; the 20 of the one profile that passes is its count of iterations. The sum is judged
// before single values: forty times -1 is reported as the sum -40, while twenty pairs of 2 and -1
// sum to 20 and fail at value 2. Single precision ends near 3.4e38, so 1e39 fails as a value and
// forty times 3e38 as a sum. In the binary case the quoted value stops after byte 8, because byte
// 9 is a tab and ends it.
INSTANTIATE_TEST_SUITE_P(
    ProfileFile, InputFiles,
    ::testing::Values(
        Case{"missing", no_file("germanprod.txt"), 2, {}, {"germanprod.txt: file not found"}},
        Case{"a_directory",
             directory("germanprod.txt"),
             2,
             {},
             {"germanprod.txt: cannot be read: Is a directory"}},
        Case{"a_fifo",
             fifo("germanprod.txt"),
             2,
             {},
             {"germanprod.txt: cannot be read: it is a FIFO, not a regular file"}},
        Case{"a_link_to_dev_zero",
             link("germanprod.txt", "/dev/zero"),
             2,
             {},
             {"germanprod.txt: cannot be read: it is a character device, not a regular file"}},
        Case{"empty",
             file("germanprod.txt", ""),
             2,
             {},
             {"germanprod.txt: 0 numbers found, 40 needed"}},
        Case{"one_number",
             file("germanprod.txt", "1.0\n"),
             2,
             {},
             {"germanprod.txt: 1 number found, 40 needed"}},
        Case{"short",
             file("germanprod.txt", numbers(39, "\n")),
             2,
             {},
             {"germanprod.txt: 39 numbers found, 40 needed"}},
        Case{"repeat_count",
             file("germanprod.txt", "40*1.0\n"),
             2,
             {},
             {"germanprod.txt: value 1 is not a number: \"40*1.0\""}},
        Case{"glued_text",
             file("germanprod.txt", numbers(4) + "0.99; " + numbers(35)),
             2,
             {},
             {"germanprod.txt: value 5 is not a number: \"0.99;\""}},
        Case{"slash_before_the_40th",
             file("germanprod.txt", numbers(20) + "/ " + numbers(20)),
             2,
             {},
             {"germanprod.txt: a slash ends the list after 20 numbers, 40 needed"}},
        Case{"binary",
             file("germanprod.txt", all_bytes(4)),
             2,
             {},
             {"germanprod.txt: value 1 is not a number: "
              "\"\\x00\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\""}},
        Case{"beyond_single_precision",
             file("germanprod.txt", "1e39 " + numbers(39)),
             2,
             {},
             {"germanprod.txt: value 1 is out of the single-precision range: \"1e39\""}},
        Case{"sums_to_zero",
             file("germanprod.txt", repeated("0", 40)),
             2,
             {},
             {"germanprod.txt: the 40 efficiency values sum to 0", positive_sum}},
        Case{"sums_to_zero_with_signs",
             file("germanprod.txt", repeated("1.5", 20) + repeated("-1.5", 20)),
             2,
             {},
             {"germanprod.txt: the 40 efficiency values sum to 0", positive_sum}},
        Case{"negative_sum",
             file("germanprod.txt", repeated("-1", 40)),
             2,
             {},
             {"germanprod.txt: the 40 efficiency values sum to -40", positive_sum}},
        // A positive sum does not make a negative efficiency usable.
        Case{"negative_values_with_a_positive_sum",
             file("germanprod.txt", repeated("2 -1", 20)),
             2,
             {},
             {"germanprod.txt: value 2 is -1: the efficiency of an age cannot be negative"}},
        Case{"one_negative_value_under_strict",
             file("germanprod.txt", repeated("1", 39) + " -0.001"),
             2,
             {},
             {"germanprod.txt: value 40 is -0.001: the efficiency of an age cannot be negative"},
             0,
             false,
             0,
             {"--strict"}},
        Case{"zero_values_among_positive_ones",
             file("germanprod.txt", repeated("1", 38) + repeated("0", 2)),
             0,
             {},
             {},
             20},
        Case{"sum_beyond_single_precision",
             file("germanprod.txt", repeated("3e38", 40)),
             2,
             {},
             {"germanprod.txt: the 40 efficiency values sum to inf", positive_sum}}),
    name_of);

// Here the run itself fails, hence status 1 where a refused input gives 2. Where a message holds a
// computed number that the case does not pin down, the expected text is split around it, as in
// "tau = " and " is not a finite number". The 5 that ends negative_fixed_hours is the iteration
// whose report remains, since iteration 6 stops before replacing it.
INSTANTIATE_TEST_SUITE_P(
    Run, InputFiles,
    ::testing::Values(
        // The report is replaced by renaming, which a directory refuses.
        Case{"report_is_a_directory",
             directory("fa1a.txt"),
             1,
             {},
             {"cannot write fa1a.txt: Is a directory"}},
        // Prices from a capital share of 500 overflow; this run used to
        // write outside its arrays and abort.
        Case{"capital_share_of_500",
             set_value("alp", "500"),
             1,
             {"olgui: warning: Parameter.txt: alp = 500 is outside its usual range (0, 1)"},
             {"run stopped in iteration 1: tau = ", " is not a finite number"}},
        Case{"capital_share_of_1",
             set_value("alp", "1"),
             1,
             {"olgui: warning: Parameter.txt: alp = 1 is outside its usual range (0, 1)"},
             {"run stopped in iteration 1: tau = inf is not a finite number"}},
        Case{"unemployment_spending_beyond_any_budget",
             set_value("gexpui", "1e308"),
             1,
             {},
             {"run stopped in iteration 1: tau = inf is not a finite number"}},
        Case{"failed_first_iteration_keeps_an_earlier_report",
             both(set_value("alp", "1"), file("fa1a.txt", "an earlier report\n")),
             1,
             {"olgui: warning: Parameter.txt: alp = 1 is outside its usual range (0, 1)"},
             {"run stopped in iteration 1: tau = inf is not a finite number"}},
        // Negative fixed hours drive effective labour below zero after five
        // iterations; the report of the fifth stays.
        Case{"negative_fixed_hours",
             set_value("labor0", "-1"),
             1,
             {"olgui: warning: Parameter.txt: labor0 = -1 is outside its usual range [0, lmax]"},
             {"run stopped in iteration 6: nbar = ", " is not a positive number"},
             5}),
    name_of);

// Slips an economist makes in the inputs: each named in one line, as a
// warning when the model can still compute, as an error where it cannot,

// Layouts that read as the scenario-3 case itself.
INSTANTIATE_TEST_SUITE_P(
    Accepted, InputFiles,
    ::testing::Values(
        Case{"crlf_line_ends",
             both(line_ends("Parameter.txt", "\r\n"), line_ends("germanprod.txt", "\r\n")),
             0,
             {},
             {},
             20,
             true},
        Case{
            "no_line_end_after_the_last_line",
            both(without_final_line_end("Parameter.txt"), without_final_line_end("germanprod.txt")),
            0,
            {},
            {},
            20,
            true},
        Case{"comment_line_of_10000_characters",
             [](const fs::path& dir) {
                 // The 10000 letters b after the parameters have no line end. b is also a key, but
                 // a line without an equals sign must neither set it nor bring a warning. The
                 // parameters are fetched before write is called, so the old text is in hand when
                 // the file is replaced.
                 write(dir / "Parameter.txt",
                       std::string(10000, '#') + "\n" + parameters(dir) + std::string(10000, 'b'));
             },
             0,
             {},
             {},
             20,
             true},
        Case{"value_line_of_10000_characters",
             set_value("b", "0.99" + std::string(9994, ' ') + "b=0.5"),
             0,
             {},
             {},
             20,
             true},
        Case{"comments_blank_lines_and_repeated_keys",
             [](const fs::path& dir) {
                 std::string out = "# scenario 3\n\n";
                 // Kept in a variable because rbegin and rend must come from the same vector.
                 const auto lines = split_lines(parameters(dir));
                 // Goes from last to first, since the order of the keys must not matter. The blank
                 // before the added comment ends the value, so the slash and equals sign inside
                 // the comment must have no effect.
                 for (auto l = lines.rbegin(); l != lines.rend(); ++l)
                     out += *l + " \t! a comment, with / and =\n";
                 write(dir / "Parameter.txt", out + "nk=5\nb =0.5\n B=0.5\nB=0.5\n");
             },
             0,
             {"olgui: warning: Parameter.txt:25: \"b =0.5\" does not set b: the key must start "
              "the line, with no blank before the =, as in b=0.5",
              "olgui: warning: Parameter.txt:26: B is not a key and is ignored; did you mean b?",
              "olgui: warning: Parameter.txt:27: B is not a key and is ignored; did you mean b?"},
             {},
             20,
             true},
        Case{"profile_on_one_line_with_commas_and_more",
             [](const fs::path& dir) {
                 std::string out;
                 // A comma and a tab together must count as one separator; were they two, an empty
                 // value would stand between the numbers.
                 for (const std::string& l : split_lines(read_file(dir / "germanprod.txt")))
                     out += l + ",\t";
                 // Reading stops once 40 numbers are in, so what follows them draws no complaint.
                 // The same kinds of text before the 40th number are errors, as the repeat_count
                 // and glued_text cases show.
                 write(dir / "germanprod.txt", out + " 7, 3*1.0 junk / \x01\xff");
             },
             0,
             {},
             {},
             20,
             true},
        // A byte-order mark, as some editors write one, is not part of the
        // first key or number.
        Case{"byte_order_marks",
             [](const fs::path& dir) {
                 // The mark stands in a literal of its own because a hex escape takes in all the
                 // hex digits that follow: a key such as b written straight after it would become
                 // part of the last escape.
                 write(dir / "Parameter.txt", "\xef\xbb\xbf" + parameters(dir));
                 // Were the mark not skipped, it would stick to the first number, and value 1
                 // would be refused as not a number.
                 write(dir / "germanprod.txt", "\xef\xbb\xbf" + read_file(dir / "germanprod.txt"));
             },
             0,
             {},
             {},
             20,
             true}),
    name_of);

} // namespace
} // namespace olgui
