/*
 * Checks how a sweep description becomes a list of scenarios. parse_sweep_text reads the base and
 * either value lists or the name of a table; expand turns lists into their product, while
 * parse_table_text takes each row of a table as one scenario. read_sweep_file does the whole job
 * from files on disk and resolves the paths. The text parsers also take a file name, which they
 * use only to begin their messages. Faults arrive as InputError, and the tests compare the start
 * of the message.
 */
#include "sweep/sweep_file.hpp"

#include "end_to_end.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace olgui::sweep {
namespace {

using Lists = std::vector<std::vector<std::string>>;
using Keys = std::vector<std::string>;

// Commas separate the values of a key but not the base: "my base, 2 # the inputs" gives the base
// "my base, 2", with the comment and outer blanks removed. Values stay as text exactly as written,
// so 2.5d0 is not converted. Keys keep the order of the file, and the base line may come after
// them.
TEST(SweepFile, ReadsBaseAndListsInTheirOrder) {
    const struct {
        const char* text;
        std::string base;
        Keys keys;
        Lists lists;
    } cases[] = {
        {"base = run/base\ntheta = 0.4, 0.5, 0.6\nvarb=0.3,0.4\n",
         "run/base",
         {"theta", "varb"},
         {{"0.4", "0.5", "0.6"}, {"0.3", "0.4"}}},
        // Comments, blank lines, CR LF line ends, blanks and tabs around the items.
        {"# a sweep\r\n\r\n  base =  my base, 2 # the inputs\r\n\tnk\t=\t30 ,40\r\n",
         "my base, 2",
         {"nk"},
         {{"30", "40"}}},
        // The numbers the run's reader takes: exponents in d and D, signs, integers for reals.
        {"varb = 2.5d0, -1E-2, +3, .5\nbase=b", "b", {"varb"}, {{"2.5d0", "-1E-2", "+3", ".5"}}},
        {"base=b\nscen = 1, 2, 3, 4, 5", "b", {"scen"}, {{"1", "2", "3", "4", "5"}}},
        {"\xEF\xBB\xBF"
         "base=b\nnk = 30,40",
         "b",
         {"nk"},
         {{"30", "40"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SweepText s = parse_sweep_text(c.text, "sweep.txt");
        EXPECT_EQ(s.base, c.base);
        EXPECT_EQ(s.table, "");
        EXPECT_EQ(s.keys, c.keys);
        EXPECT_EQ(s.lists, c.lists);
    }
    // The parser only records the table's name; no such file has to exist at this point.
    const SweepText t = parse_sweep_text("base = b\ntable = scenarios.csv\n", "sweep.txt");
    EXPECT_EQ(t.table, "scenarios.csv");
    EXPECT_TRUE(t.keys.empty());
}

TEST(SweepFile, FaultsAreNamedWithTheirLine) {
    const struct {
        const char* text;
        // Only the start of the message, so a case may leave out a long ending such as the list of
        // known keys.
        const char* message;
    } cases[] = {
        {"base = b\nTheta = 0.4",
         "sweep.txt:2: unknown key \"Theta\"; the keys are base, table and b, s,"},
        {"base = b\nsigma = 2", "sweep.txt:2: unknown key \"sigma\""},
        {"base = b\ntheta =", "sweep.txt:2: theta has no values"},
        {"base = b\ntheta = # none", "sweep.txt:2: theta has no values"},
        {"base = b\ntheta = 0.4,", "sweep.txt:2: theta: empty value in the list"},
        {"base = b\ntheta = 0.4,,0.5", "sweep.txt:2: theta: empty value in the list"},
        {"base = b\ntheta = 0.4x", "sweep.txt:2: theta: 0.4x is not a number"},
        {"base = b\ntheta = 0.4 0.5", "sweep.txt:2: theta: 0.4 0.5 is not a number"},
        {"base = b\ntheta = 1e999", "sweep.txt:2: theta: 1e999 is not a number"},
        {"base = b\ntheta = nan", "sweep.txt:2: theta: nan is not a number"},
        {"base = b\nnk = 30.5", "sweep.txt:2: nk: 30.5 is not a whole number"},
        // A decimal comma, alone or in a list with blanks; "1,2,3" stays a list.
        {"base = b\ntheta = 0,5", "sweep.txt:2: theta = 0,5: 0,5 looks like a decimal comma; "
                                  "write a decimal with a point (0.5) and a list with a blank "
                                  "after each comma (0.4, 0.5)"},
        {"base = b\ntheta = 0,4, 0,5", "sweep.txt:2: theta = 0,4, 0,5: 0,4 looks like a decimal"},
        {"base = b\nscen = 3000000000", "sweep.txt:2: scen: 3000000000 is not a whole number"},
        {"base = b\ntheta 0.4", "sweep.txt:2: expected KEY = VALUE, found \"theta 0.4\""},
        {"base = b\n= 0.4", "sweep.txt:2: no key before the ="},
        {"base = b\ntheta = 0.4\n\ntheta = 0.5",
         "sweep.txt:4: theta is given twice, first on line 2"},
        {"base =\ntheta = 0.4", "sweep.txt:1: base names no file"},
        {"theta = 0.4", "sweep.txt: no line base = DIR names the folder of the inputs"},
        {"base = b", "sweep.txt: no scenarios"},
        {"base = b\ntable = t.csv\ntheta = 0.4", "sweep.txt: give either table = FILE or lists"},
        {"base = b\nb = 1,2,3,4,5,6,7,8,9,10\ns = 1,2,3,4,5,6,7,8,9,10\ngam0 = "
         "1,2,3,4,5,6,7,8,9,10\nalp = 1,2,3,4,5,6,7,8,9,10\ndel = 1,2,3,4,5,6,7,8,9,10\nur = "
         "1,2,3,4,5,6,7,8,9,10,11",
         "sweep.txt: the lists make more than 1000000 scenarios"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_sweep_text(c.text, "sweep.txt");
            // Reached only if the parser accepts the text; without it a fault that goes unnoticed
            // would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// The product runs like an odometer: the last list moves on every row, and a list to its left
// moves when those after it start over. Three values by two give 6 rows. Another order would move
// scenarios to different positions in the list.
TEST(SweepFile, ScenariosAreTheProductWithTheLastKeyFastest) {
    EXPECT_EQ(expand({{"a", "b", "c"}, {"1", "2"}}),
              (Lists{{"a", "1"}, {"a", "2"}, {"b", "1"}, {"b", "2"}, {"c", "1"}, {"c", "2"}}));
    // A list with one value adds a column but no rows: 1 * 2 * 2 = 4.
    EXPECT_EQ(expand({{"x"}, {"1", "2"}, {"p", "q"}}),
              (Lists{{"x", "1", "p"}, {"x", "1", "q"}, {"x", "2", "p"}, {"x", "2", "q"}}));
    EXPECT_EQ(expand({{"1", "2"}}), (Lists{{"1"}, {"2"}}));
}

// Quotes and the blanks around a cell are removed from header and rows alike, so a cell holding
// "0.4" in quotes between blanks reads as 0.4. Blank lines are skipped, even between the header
// and the first row.
TEST(SweepTable, ReadsHeaderAndRows) {
    const struct {
        const char* text;
        Keys keys;
        Lists rows;
    } cases[] = {
        {"theta,varb\n0.4,0.3\n0.5,0.3\n", {"theta", "varb"}, {{"0.4", "0.3"}, {"0.5", "0.3"}}},
        // A spreadsheet's export: byte-order mark, CR LF, quotes, blanks, blank lines.
        {"\xEF\xBB\xBF\"theta\", \"nk\"\r\n\r\n \"0.4\" , 30\r\n0.5,\"40\"\r\n\r\n",
         {"theta", "nk"},
         {{"0.4", "30"}, {"0.5", "40"}}},
        {"scen\n4", {"scen"}, {{"4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows become the scenarios as they stand; no product is formed.
        const Sweep s = parse_table_text(c.text, "t.csv");
        EXPECT_EQ(s.keys, c.keys);
        EXPECT_EQ(s.scenarios, c.rows);
    }

    const struct {
        const char* text;
        // A semicolon is no separator, so "theta;varb" is reported as one unknown key. A trailing
        // comma opens one more cell: "0.4," has the right count of two, and the fault is the empty
        // value for varb.
        const char* message;
    } faults[] = {
        {"theta,sigma\n1,2", "t.csv:1: unknown key \"sigma\" in the header"},
        {"theta;varb\n1;2", "t.csv:1: unknown key \"theta;varb\" in the header"},
        {"theta,theta\n1,2", "t.csv:1: theta is in the header twice"},
        {"theta,varb\n0.4,0.3\n0.5\n", "t.csv:3: 1 values for 2 keys"},
        {"theta,varb\n0.4,0.3,0.2", "t.csv:2: 3 values for 2 keys"},
        {"theta,varb\n0.4,", "t.csv:2: varb: empty value"},
        {"theta,nk\n0.4,3.5", "t.csv:2: nk: 3.5 is not a whole number"},
        {"theta\n\"0.4", "t.csv:2: a quoted field has no closing quote"},
        {"theta\n\"0.4\"x", "t.csv:2: text after a quoted field: x"},
        {"theta\n", "t.csv: no scenarios below the header"},
        {"\n\n", "t.csv: no header of keys"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        try {
            parse_table_text(f.text, "t.csv");
            ADD_FAILURE() << "no error";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(f.message, 0), 0u) << e.what();
        }
    }
}

// Covers the step from files on disk, where the location of the sweep file matters. The folders of
// inputs are never created here, so reading a sweep must not require them.
TEST(SweepFile, BaseAndTableAreTakenFromTheSweepFilesFolder) {
    testing::ScratchDir dir;
    const auto sweeps = dir.path() / "sweeps";
    std::filesystem::create_directory(sweeps);
    std::ofstream(sweeps / "lists.txt") << "base = ../inputs\nvarb = 0.3, 0.4\n";
    std::ofstream(sweeps / "table.txt") << "base = /abs/inputs\ntable = rows.csv\n";
    std::ofstream(sweeps / "rows.csv") << "theta\n0.4\n0.5\n0.6\n";

    const Sweep lists = read_sweep_file(sweeps / "lists.txt");
    // The path is joined but not normalised: the ".." stays in it, and path equality compares the
    // parts as written.
    EXPECT_EQ(lists.base, sweeps / "../inputs");
    EXPECT_EQ(lists.scenarios, (Lists{{"0.3"}, {"0.4"}}));
    const Sweep table = read_sweep_file(sweeps / "table.txt");
    // An absolute base is taken as it is, without the sweep file's folder in front.
    EXPECT_EQ(table.base, "/abs/inputs");
    EXPECT_EQ(table.keys, Keys{"theta"});
    // The bare name rows.csv is found only because it is looked up beside table.txt.
    EXPECT_EQ(table.scenarios.size(), 3u);

    // A sweep file that names an absent table and an absent sweep file both end in InputError, the
    // same type as faults in the text.
    std::ofstream(sweeps / "missing.txt") << "base = b\ntable = none.csv\n";
    EXPECT_THROW(read_sweep_file(sweeps / "missing.txt"), InputError);
    EXPECT_THROW(read_sweep_file(sweeps / "no such file"), InputError);
}

} // namespace
} // namespace olgui::sweep
