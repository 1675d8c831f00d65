// What a user gets from input files that are wrong, odd or unusable: the
// exit status, the lines on standard error, and the files left behind. Each
// case starts from the scenario-3 case, which runs in well under a second.
#include "end_to_end.hpp"
#include "toolbox/parameter_keys.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

namespace olgui {
namespace {

using namespace olgui::testing;
namespace fs = std::filesystem;

using Prepare = std::function<void(const fs::path& dir)>;

// The two notices of a key missing from Parameter.txt.
std::vector<std::string> missing(const std::string& key) {
    // The two wordings differ in the capital of "File" and in the blank before the exclamation
    // mark: an integer key such as nk gives "in File Parameter.txt !", any other key "in file
    // Parameter.txt!". The test compares whole lines, so both spellings must stay exactly as they
    // are.
    const std::string text = is_integer_key(key)
                                 ? "Variable " + key + " not found in File Parameter.txt !"
                                 : "Variable " + key + " not found in file Parameter.txt!";
    // Each missing key accounts for two lines of standard error, so a case that expects one
    // missing key lists two notices before its final message.
    return {"Error: " + text, "Error: File not found"};
}

// The notices of a Parameter.txt without any of the 16 keys but `except`.
std::vector<std::string> all_missing(const std::string& except = "") {
    // The lines come out in the order of the parameter_keys table, and the test compares them by
    // position, so a change to the order of that table changes what these cases expect. With the
    // 16 keys and no exception this makes 32 lines; with one key excepted it makes 30.
    std::vector<std::string> lines;
    // Keys marked above_scenario_1 are skipped because no notice is expected for them when the
    // file supplies nothing, scen included.
    for (const ParameterKey& key : parameter_keys)
        if (!key.above_scenario_1 && key.name != except)
            for (auto& l : missing(std::string(key.name))) lines.push_back(l);
    return lines;
}

// Lines of standard error that follow one another.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    // The left operand is taken by value, so the sum is built in a copy and neither operand
    // changes. A braced list cannot stand beside a plus sign, which is why the tables spell out
    // the vector type in front of theirs.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Binary mode keeps carriage returns, NUL bytes and other odd characters exactly as given, which
// the cases on line ends and binary content depend on. The stream is a temporary, so it is closed
// at the end of the statement and the next step finds the whole contents on disk. An existing file
// is replaced, not extended.
void write(const fs::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

// The file is read anew on each call, so a preparation that runs second sees the changes of the
// first one.
std::string parameters(const fs::path& dir) {
    return read_file(dir / "Parameter.txt");
}

// Replaces the line of `key` in Parameter.txt by `line`; an empty `line`
// removes it.
Prepare set_line(const std::string& key, const std::string& line) {
    // The closure copies key and line, since it runs long after set_line has returned, when the
    // test body calls the case's preparation.
    return [=](const fs::path& dir) {
        std::string out;
        // A line matches only if it begins with the key directly followed by the equals sign: "b="
        // finds the line of b but not that of varb. The new line takes the place of the old one,
        // so the following lines keep their numbers, which the warnings expected with a line
        // number rely on. Every line with the key is replaced; if there is none, nothing is added.
        for (const std::string& l : split_lines(parameters(dir)))
            if (l.rfind(key + "=", 0) != 0)
                out += l + "\n";
            else if (!line.empty())
                out += line + "\n";
        // Each kept line was given a line end again, so the rewritten file ends in one even if the
        // original did not.
        write(dir / "Parameter.txt", out);
    };
}

// An empty value still leaves the line "b=" in place, which is a key without a value. Removing the
// key altogether takes set_line with an empty line, and the program answers the two differently:
// "b has no value" against the two notices of a missing key.
Prepare set_value(const std::string& key, const std::string& value) {
    return set_line(key, key + "=" + value);
}

// The order counts when both steps touch the same file: with nk and nl set together, the second
// step reads the Parameter.txt that the first has written and changes one more line in it.
Prepare both(Prepare first, Prepare second) {
    return [=](const fs::path& dir) {
        first(dir);
        second(dir);
    };
}

// Cases that differ only in their command line use this. The test body calls the preparation of
// each case without a check, and calling an empty std::function throws, so the member has to hold
// something.
void no_change(const fs::path&) {}

// The contents replace the whole file or create it, so this serves for a bad input as well as for
// an earlier fa1a.txt that the run must leave alone.
Prepare file(const std::string& name, const std::string& contents) {
    return [=](const fs::path& dir) { write(dir / name, contents); };
}

// Removing a name that does not exist is no error for fs::remove; it just returns false.
Prepare no_file(const std::string& name) {
    return [=](const fs::path& dir) { fs::remove(dir / name); };
}

// The regular file of that name has to go first, because a directory cannot be created over it.
// For a new name such as "elsewhere" the removal does nothing.
Prepare directory(const std::string& name) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        fs::create_directory(dir / name);
    };
}

// mkfifo fails when the name is taken, so the copied input is removed before the FIFO takes its
// place. Nothing ever writes to the FIFO, so a program that opened it for reading in the ordinary
// blocking way would hang.
Prepare fifo(const std::string& name) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        // A fatal assertion returns without a value, so it may stand only in a function that
        // returns void, as this lambda does.
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
    };
}

// The target is stored as text and need not exist. A relative target is resolved from the folder
// of the link itself, so linking Parameter.txt to "Parameter.txt" makes a link to itself, the loop
// one of the cases needs.
Prepare link(const std::string& name, const std::string& target) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        fs::create_symlink(target, dir / name);
    };
}

// A sparse file of `bytes` zeros, written in no time.
Prepare sized(const std::string& name, std::uint64_t bytes) {
    // Opening the stream creates an empty file, which resize_file needs, and closing it first
    // leaves no open stream while the size changes. The case over 64 MB asks for 64 * 2^20 + 1 =
    // 67108865 bytes, a single byte more than the limit it probes.
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        std::ofstream(dir / name).close();
        fs::resize_file(dir / name, bytes);
    };
}

// The n values of "1 2 3 ..." with `separator` between them.
std::string numbers(int n, const std::string& separator = " ") {
    // The last number is followed by a line end whatever the separator, so pieces can be joined
    // without running together. numbers(4) + "0.99; " gives "1 2 3 4", a line end and then
    // "0.99;", which makes the glued text value 5, as the expected message says.
    std::string s;
    for (int i = 1; i <= n; ++i) s += std::to_string(i) + (i < n ? separator : "\n");
    return s;
}

// One value per line, with a line end after the last, so two calls can be chained: twenty times
// 1.5 followed by twenty times -1.5 gives 40 values that climb to 30 and return to exactly 0.
std::string repeated(const std::string& value, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += value + "\n";
    return s;
}

// Every byte value in turn, NUL and line ends included.
std::string all_bytes(int rounds) {
    // A std::string may hold NUL bytes, so the 256 * rounds bytes all reach the file. Byte 9 is a
    // tab, which ends a value; that is why the message on a binary profile quotes the bytes 0 to 8
    // and nothing after them.
    std::string s;
    for (int r = 0; r < rounds; ++r)
        for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

// Rewrites every line end of a file.
Prepare line_ends(const std::string& name, const std::string& end) {
    // The last line gets the given end too. With "\r" alone no newline is left anywhere in the
    // file, so a reader that splits at newlines sees a single line.
    return [=](const fs::path& dir) {
        std::string out;
        for (const std::string& l : split_lines(read_file(dir / name))) out += l + end;
        write(dir / name, out);
    };
}

// All newlines at the end are dropped, not just one, so the file is sure to end in the middle of
// its last line. The test for an empty text comes first because back() must not be called on an
// empty string.
Prepare without_final_line_end(const std::string& name) {
    return [=](const fs::path& dir) {
        std::string text = read_file(dir / name);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        write(dir / name, text);
    };
}

// report_iteration needs this to judge a report, so it must agree with the nk that the scen3
// Parameter.txt sets. A case that expects a report therefore cannot change the effective nk; the
// later nk=5 in one accepted layout has no effect on the run.
constexpr int nk = 30; // of the scenario-3 case

// An aggregate filled by position, so the order of the members is part of every table row. The
// trailing members have defaults and can be left out, but a row that sets args must first spell
// out report, same_results and address_space, as in 0, false, 0.
struct Case {
    // Becomes the last part of the test's name, so it must be unique within its table and use only
    // letters, digits and underscores, as GoogleTest demands.
    std::string name;
    // Runs on a fresh copy of the scenario-3 case before the first snapshot, so whatever it
    // creates or removes counts as the user's own folder.
    Prepare prepare;
    // In the tables 0 goes with a run that finishes, 2 with inputs or arguments that are refused
    // before computing, and 1 with a run that stops in an iteration or cannot write its report.
    int status;
    // Compared whole and in order, unlike message, so they suit lines whose text is fully known,
    // such as missing keys, warnings and the faults listed under --strict.
    std::vector<std::string> notices; // the first lines of standard error
    // Pieces of the one line after the notices, in order, the last one at
    // its end; none when no such line is expected.
    std::vector<std::string> message;
    // fa1a.txt: 0 when the run leaves none (or leaves an earlier one as it
    // was), else the iteration of the complete report it holds.
    int report = 0;
    // Looked at only when report is above 0; a row that expects no report can leave it out.
    bool same_results = false;          // the report of the scenario-3 case
    // Any value but 0 also makes the test skip itself in a build with sanitizers.
    std::uint64_t address_space = 0;    // bytes, 0 for no limit
    // Most rows rely on the folder alone; others use this for options such as -C, --tol, --strict
    // or --set.
    std::vector<std::string> args = {}; // of the command line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Everything under a directory: regular files with their contents, other
// entries by name only.
std::map<std::string, std::optional<std::string>> snapshot(const fs::path& dir) {
    // Paths are kept relative to the folder and sorted by the map, so two snapshots compare equal
    // whatever order the file system lists its entries in.
    std::map<std::string, std::optional<std::string>> entries;
    // The type is that of the entry itself, not of what a link points to. A link to /dev/zero is
    // thus recorded by name and never read, which would not end, and a FIFO is not opened, which
    // could block the test itself.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        entries[e.path().lexically_relative(dir).string()] =
            e.symlink_status().type() == fs::file_type::regular ? std::optional(read_file(e.path()))
                                                                : std::nullopt;
    return entries;
}

// Lines 1 and 2 of the report hold the date and the run time.
std::vector<std::string> report_body(const std::string& text) {
    // Used on both the new and the expected report, so the comparison covers everything but those
    // two lines.
    auto lines = split_lines(text);
    // The minimum keeps the range inside the vector when a text has fewer than two lines; the
    // result is then empty.
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
}

// The fixture holds nothing. It only ties the single test body to the tables below, so a new
// situation is a new row, not new code.
class InputFiles : public ::testing::TestWithParam<Case> {};

// One body serves all tables: copy the case, let it spoil or alter the folder, take a snapshot,
// run the program, then check exit status, standard error and the folder, in that order.
TEST_P(InputFiles, EndAsExpected) {
    const Case& c = GetParam();
#if defined(OLGUI_SANITIZE)
    // The sanitizers reserve far more address space than any such limit.
    if (c.address_space != 0) GTEST_SKIP() << "needs a build without sanitizers";
#endif
    ScratchDir dir;
    copy_case("scen3", dir.path());
    const fs::path report = dir.path() / "fa1a.txt";
    // Read before the next lines delete it. The expected files go so that the run starts in a
    // folder holding just what the case is about.
    const std::string expected_report = read_file(dir.path() / "fa1a.expected");
    fs::remove(dir.path() / "fa1a.expected");
    fs::remove(dir.path() / "console.expected");
    c.prepare(dir.path());
    // Taken after the preparation, so an earlier report or a directory put in place by the case
    // has to survive the run too. It is not const because fa1a.txt may be erased from it further
    // down.
    auto before = snapshot(dir.path());

    // Asks for two OpenMP threads, so the run does not depend on the number of cores of the
    // machine.
    const RunResult r = run_olgui(dir.path(), c.args, {"OMP_NUM_THREADS=2"}, c.address_space);

    // Not fatal, so the lines on standard error are still checked when the status is wrong, and
    // their text is shown with the failure.
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> err = split_lines(r.err);
    // This case has not settled after 20 iterations; a run that gets there says so last.
    if (!err.empty() && err.back().rfind("olgui: not converged after 20 iterations: ", 0) == 0)
        err.pop_back();
    // The count must be exact, so an unexpected extra warning fails a case just as a missing one
    // does. A Parameter.txt that is gone gives 32 notices and 1 message, 33 lines. The check is
    // fatal because the indexing and the call of back() below rely on it.
    const std::size_t lines = c.notices.size() + (c.message.empty() ? 0 : 1);
    ASSERT_EQ(err.size(), lines) << r.err;
    for (std::size_t i = 0; i < c.notices.size(); ++i) EXPECT_EQ(err[i], c.notices[i]);
    if (!c.message.empty()) {
        // With the count already checked, the last line is the one right after the notices.
        const std::string& line = err.back();
        // Each piece is searched from where the one before ended, so the text between may vary.
        // With "run stopped in iteration 1: tau = " and " is not a finite number", any value of
        // tau passes. The first piece may begin anywhere in the line, which lets a row leave out a
        // prefix such as "Parameter.txt: ".
        std::size_t at = 0;
        for (const std::string& piece : c.message) {
            at = line.find(piece, at);
            // Fatal, because adding a length to npos would wrap round and the next search would
            // start at a meaningless place.
            ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" missing in\n" << line;
            at += piece.size();
        }
        // Holds only if the last piece ends the line. As find returns the first match, that piece
        // must not also occur earlier in the text after the piece before it.
        EXPECT_EQ(at, line.size()) << line;
    }

    // The inputs are only read, nothing else is left behind, and fa1a.txt is
    // either as it was or a complete report.
    auto after = snapshot(dir.path());
    // No branch is needed for 0: fa1a.txt then stays in both snapshots, so a report that was newly
    // written or changed makes them differ.
    if (c.report > 0) {
        ASSERT_TRUE(fs::is_regular_file(report));
        const std::string text = read_file(report);
        EXPECT_EQ(report_iteration(text, nk), c.report);
        // Compared line by line, so a failure shows which lines differ. Rows set this where the
        // altered input has no influence on the results, such as a value of varw in scenario 3.
        if (c.same_results) {
            EXPECT_EQ(report_body(text), report_body(expected_report));
        }
        // Erased from both sides, since the report has been checked on its own; erasing a name
        // that is not there does nothing. The comparison below then covers the inputs and any
        // stray file.
        before.erase("fa1a.txt");
        after.erase("fa1a.txt");
    }
    // A changed input, a removed entry or a leftover temporary file each shows up here as a
    // difference between the two maps.
    EXPECT_EQ(after, before);
}

// Without this GoogleTest would number the cases; with it a test is called
// ParameterFile/InputFiles.EndAsExpected/missing and can be picked by name in a filter.
std::string name_of(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A key that is not found leaves its value at a default, nk at -1, so a file without usable keys
// ends at the check of the grid size. Messages quote at most 40 characters of a value, then three
// dots, and show bytes that are not printable ASCII as \x and two digits. The control-character
// row gives the length 7 explicitly because its last byte is NUL and would otherwise be lost.
INSTANTIATE_TEST_SUITE_P(
    ParameterFile, InputFiles,
    ::testing::Values(
        // Every key is missing, and the run says that the file is.
        Case{"missing",
             no_file("Parameter.txt"),
             2,
             all_missing(),
             {"olgui: no Parameter.txt in /", ": run olgui in the scenario's folder, or name the "
                                              "folder with -C DIR"}},
        Case{"empty",
             file("Parameter.txt", ""),
             2,
             all_missing(),
             {"Parameter.txt: nk = -1 is too small; a grid needs at least 2 points"}},
        // Pointed at a folder without the input files.
        Case{"wrong_folder",
             directory("elsewhere"),
             2,
             all_missing(),
             {"olgui: no Parameter.txt in /", "/elsewhere: run olgui in the scenario's folder, "
                                              "or name the folder with -C DIR"},
             0,
             false,
             0,
             {"-C", "elsewhere"}},
        Case{"binary",
             file("Parameter.txt", all_bytes(40)),
             2,
             all_missing(),
             {"Parameter.txt: nk = -1 is too small; a grid needs at least 2 points"}},
        // A file that is there but cannot be read is one line with the
        // reason; nothing waits on a FIFO or reads a device to its end.
        Case{"a_directory",
             directory("Parameter.txt"),
             2,
             {},
             {"olgui: Parameter.txt: cannot be read: Is a directory"}},
        Case{"a_fifo",
             fifo("Parameter.txt"),
             2,
             {},
             {"olgui: Parameter.txt: cannot be read: it is a FIFO, not a regular file"}},
        Case{
            "a_link_to_dev_zero",
            link("Parameter.txt", "/dev/zero"),
            2,
            {},
            {"olgui: Parameter.txt: cannot be read: it is a character device, not a regular file"}},
        Case{"a_link_loop",
             link("Parameter.txt", "Parameter.txt"),
             2,
             {},
             {"olgui: Parameter.txt: cannot be read: Too many levels of symbolic links"}},
        Case{"over_64_megabytes",
             sized("Parameter.txt", (std::uint64_t(64) << 20) + 1),
             2,
             {},
             {"olgui: Parameter.txt: cannot be read: it is larger than 64 MB, more than any input "
              "file needs"}},
        // Carriage returns alone make the whole file one line: only its
        // first key is found.
        Case{"carriage_returns_only",
             line_ends("Parameter.txt", "\r"),
             2,
             all_missing("b"),
             {"Parameter.txt: nk = -1 is too small; a grid needs at least 2 points"}},
        // A number glued to text, or not a number at all.
        Case{"value_glued_to_a_semicolon",
             set_value("b", "0.99;"),
             2,
             {},
             {"Parameter.txt: the value of b is not a number: \"0.99;\""}},
        Case{"value_glued_to_letters",
             set_value("s", "2.0abc"),
             2,
             {},
             {"Parameter.txt: the value of s is not a number: \"2.0abc\""}},
        Case{"exponent_without_digits",
             set_value("gam0", "1e"),
             2,
             {},
             {"Parameter.txt: the value of gam0 is not a number: \"1e\""}},
        Case{"two_points",
             set_value("gam1", "10.0.0"),
             2,
             {},
             {"Parameter.txt: the value of gam1 is not a number: \"10.0.0\""}},
        Case{"a_point_alone",
             set_value("alp", "."),
             2,
             {},
             {"the value of alp is not a number: \".\""}},
        Case{"a_sign_alone",
             set_value("del", "-"),
             2,
             {},
             {"the value of del is not a number: \"-\""}},
        Case{"exponent_alone",
             set_value("theta", "e5"),
             2,
             {},
             {"the value of theta is not a number: \"e5\""}},
        Case{"hexadecimal",
             set_value("varw", "0x1A"),
             2,
             {},
             {"the value of varw is not a number: \"0x1A\""}},
        Case{
            "nan", set_value("varb", "nan"), 2, {}, {"the value of varb is not a number: \"nan\""}},
        Case{"infinity",
             set_value("vartr", "Infinity"),
             2,
             {},
             {"the value of vartr is not a number: \"Infinity\""}},
        Case{"fortran_repeat_count",
             set_value("ur", "2*0.1"),
             2,
             {},
             {"the value of ur is not a number: \"2*0.1\""}},
        Case{"beyond_double",
             set_value("kmax", "1e400"),
             2,
             {},
             {"Parameter.txt: the value of kmax is out of the range of a double: \"1e400\""}},
        Case{"full_width_digits",
             set_value("lmax", "\xef\xbc\x90.7"),
             2,
             {},
             {"the value of lmax is not a number: \"\\xef\\xbc\\x90.7\""}},
        Case{"control_characters",
             set_value("b", std::string("\x01\x1b[31m\0", 7)),
             2,
             {},
             {"the value of b is not a number: \"\\x01\\x1b[31m\\x00\""}},
        Case{"no_value", set_value("b", ""), 2, {}, {"Parameter.txt: b has no value"}},
        Case{"blanks_only", set_value("b", " \t "), 2, {}, {"Parameter.txt: b has no value"}},
        // Only the first 256 characters of a line count.
        Case{"value_beyond_column_256",
             set_value("b", std::string(300, ' ') + "0.99"),
             2,
             {},
             {"Parameter.txt: b has no value"}},
        Case{"value_of_10000_characters",
             set_value("b", std::string(10000, 'x')),
             2,
             {},
             {"the value of b is not a number: \"" + std::string(40, 'x') + "\"..."}},
        Case{"integer_of_10000_digits",
             set_value("nk", std::string(10000, '9')),
             2,
             {},
             {"the value of nk is out of the range of a 32-bit integer: \"" + std::string(40, '9') +
              "\"..."}},
        // Integers take no point, exponent or repeat count.
        Case{"integer_with_a_point",
             set_value("nk", "30.0"),
             2,
             {},
             {"Parameter.txt: the value of nk is not a 32-bit integer: \"30.0\""}},
        Case{"integer_with_an_exponent",
             set_value("nl", "4e0"),
             2,
             {},
             {"the value of nl is not a 32-bit integer: \"4e0\""}},
        Case{"integer_as_a_word",
             set_value("nl", "four"),
             2,
             {},
             {"the value of nl is not a 32-bit integer: \"four\""}},
        Case{"integer_with_a_trailing_point",
             set_value("scen", "3."),
             2,
             {},
             {"the value of scen is not a 32-bit integer: \"3.\""}},
        Case{"integer_beyond_32_bits",
             set_value("nk", "3000000000"),
             2,
             {},
             {"the value of nk is out of the range of a 32-bit integer: \"3000000000\""}},
        Case{"integer_below_32_bits",
             set_value("nl", "-2147483649"),
             2,
             {},
             {"the value of nl is out of the range of a 32-bit integer: \"-2147483649\""}},
        // Read only because scen is above 1.
        Case{"scenario_key",
             set_value("labor0", "0.3774abc"),
             2,
             {},
             {"the value of labor0 is not a number: \"0.3774abc\""}},
        // An earlier run's report is left as it was.
        Case{"bad_value_keeps_an_earlier_report",
             both(set_value("b", "O.99"), file("fa1a.txt", "an earlier report\n")),
             2,
             {},
             {"the value of b is not a number: \"O.99\""}}),
    name_of);

// Given as a piece of its own, after the one that ends in the sum, it must close the line in all
// the rows that use it.
const std::string positive_sum = "; they must sum to a positive number";

// The rows with a bad value still hold 40 entries, such as 4 + 1 + 35 for the glued text, so the
// count cannot be what is refused. A single-precision number ends near 3.4e38: 1e39 is refused by
// itself, while forty times 3e38 pass one by one and only their sum, 1.2e40, becomes infinite.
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
        Case{"sum_beyond_single_precision",
             file("germanprod.txt", repeated("3e38", 40)),
             2,
             {},
             {"germanprod.txt: the 40 efficiency values sum to inf", positive_sum}}),
    name_of);

// A std::string and not a literal, because the rows append it to literals such as "Parameter.txt:
// nk = 1", and two literals cannot be added.
const std::string too_small = " is too small; a grid needs at least 2 points";

// The expected sizes fit 9600 bytes for each pair of an asset and a labour point, with 1 GB as
// 10^9 bytes: 2000 * 1000 * 9600 = 19.2 GB, and twice that, 38.4 GB, with the copy for --tol. A
// change to the number or type of the model's arrays shifts all of these figures.
INSTANTIATE_TEST_SUITE_P(
    Grids, InputFiles,
    ::testing::Values(
        Case{"one_asset_point", set_value("nk", "1"), 2, {}, {"Parameter.txt: nk = 1" + too_small}},
        Case{"no_asset_point", set_value("nk", "0"), 2, {}, {"Parameter.txt: nk = 0" + too_small}},
        Case{"negative_asset_points",
             set_value("nk", "-5"),
             2,
             {},
             {"Parameter.txt: nk = -5" + too_small}},
        Case{
            "one_labour_point", set_value("nl", "1"), 2, {}, {"Parameter.txt: nl = 1" + too_small}},
        Case{"asset_points_missing",
             set_line("nk", ""),
             2,
             missing("nk"),
             {"Parameter.txt: nk = -1" + too_small}},
        // The product of the sizes is beyond 32 and 64 bits; no array is
        // filled before the run is refused.
        Case{"beyond_any_memory",
             both(set_value("nk", "2000000000"), set_value("nl", "2000000000")),
             2,
             {},
             {"not enough memory for nk = 2000000000, nl = 2000000000: the arrays need "
              "3.84e+13 GB"}},
        Case{"largest_integers",
             both(set_value("nk", "2147483647"), set_value("nl", "2147483647")),
             2,
             {},
             {"not enough memory for nk = 2147483647, nl = 2147483647: the arrays need "
              "4.43e+13 GB"}},
        // Arrays that would fit a large machine, under a limit of 1 GiB.
        Case{"beyond_the_memory_limit",
             both(set_value("nk", "2000"), set_value("nl", "1000")),
             2,
             {},
             {"not enough memory for nk = 2000, nl = 1000: the arrays need 19.2 GB"},
             0,
             false,
             std::uint64_t(1) << 30},
        // A run to a tolerance keeps a copy of its best iteration's state.
        Case{"beyond_the_memory_limit_to_a_tolerance",
             both(set_value("nk", "2000"), set_value("nl", "1000")),
             2,
             {},
             {"not enough memory for nk = 2000, nl = 1000: the arrays need 38.4 GB, with the "
              "copy of the best iteration that --tol keeps"},
             0,
             false,
             std::uint64_t(1) << 30,
             {"--tol", "1e-6"}}),
    name_of);

// These inputs pass the checks before the run and fail later, so the status is 1 and a warning may
// precede the message. A stop in iteration 1 leaves no new report, which is why report stays 0
// even where an earlier one exists; a stop in iteration 6 leaves the complete report of iteration
// 5.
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
// and under --strict as an error before any computation.
const std::string warning = "olgui: warning: Parameter.txt";
// Under --strict the faults themselves are the notices and this is the one line after them, so a
// row needs both.
const std::string strict_end =
    "olgui: --strict: the inputs have the faults above; nothing was computed";

// Every number of germanprod.txt written with a decimal comma.
void decimal_commas(const fs::path& dir) {
    // Has the signature of a preparation, so the tables can name it directly. The first number,
    // 0.66351, turns into 0,66351, the text the warning quotes. As each number then reads as two,
    // the 40 values needed are already found in the first 20 numbers.
    std::string text = read_file(dir / "germanprod.txt");
    for (char& c : text)
        if (c == '.') c = ',';
    write(dir / "germanprod.txt", text);
}

// The numbers after "Parameter.txt:" are line positions in the scen3 file, 8 for varw and 17 to 21
// for the scenario keys, so a line added to that file means changing them here. A warning leaves
// the run at status 0 with the report of iteration 20; under --strict the same fault begins with
// "olgui: " instead of "olgui: warning: ", the status is 2 and no report is written.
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
        Case{"set_with_a_decimal_comma",
             no_change,
             0,
             {"olgui: warning: --set varw=0,7 is read as varw = 0: a comma ends a number; for "
              "0.7 write a decimal point"},
             {},
             20,
             true,
             0,
             {"--set", "varw=0,7"}}),
    name_of);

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
                 // The long line of b's starts like the key b but has no equals sign, so it must
                 // neither set b nor cause a warning. The line in front shows that a comment far
                 // longer than 256 characters does not disturb the lines after it.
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
                 const auto lines = split_lines(parameters(dir));
                 // Going through the lines backwards shows that the order of the keys does not
                 // matter. Each line also gets a trailing comment with a slash and an equals sign
                 // in it, neither of which may change the value before it.
                 for (auto l = lines.rbegin(); l != lines.rend(); ++l)
                     out += *l + " \t! a comment, with / and =\n";
                 // The first line of a key counts, so nk=5 after the real nk has no effect and
                 // brings no warning. The other three do not set b, because of the blank before
                 // the equals sign or the upper-case letter, and each is warned about.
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
                 // Joins all values into one line, each followed by a comma and a tab, to show
                 // that the profile need not have one number per line.
                 std::string out;
                 for (const std::string& l : split_lines(read_file(dir / "germanprod.txt")))
                     out += l + ",\t";
                 // What follows the 40th value is never looked at: a further number, a repeat
                 // count, a word, a slash and two odd bytes would each matter earlier in the list,
                 // yet here they bring no message.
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
                 // The mark is the three bytes EF BB BF of UTF-8. A key must start its line, so if
                 // the mark were kept, b, the first key of the file, would be reported as missing.
                 write(dir / "Parameter.txt", "\xef\xbb\xbf" + parameters(dir));
                 // Here the mark would be glued to the first number, and value 1 would be refused
                 // as not a number.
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
