/*
 * Checks the command-line parser by itself: argument lists go into parse_command_line, and the
 * tests look at the status, the texts and the filled CommandLine that come back, without starting
 * a run. An accepted line must leave exit_status false before its fields are read, while a refused
 * one carries status 2 and an error, and help or version carries status 0 and its output. Most
 * tests walk a table of cases under SCOPED_TRACE, so a failure names the arguments or message it
 * came from. The plain options are compared through one shared tuple, the compare and calibrate
 * settings member by member.
 */
#include "app/cli.hpp"
#include "usage_error.hpp"

#include "end_to_end.hpp"
#include "toolbox/version.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

namespace olgui {
namespace {

// The tuple holds references into c, so the CommandLine has to outlive it. Its order is the order
// of the expected tuple in the defaults test. A field left out here goes unchecked in both tests
// that use it; command and the compare and calibrate settings are left out and need checks of
// their own.
auto fields(const CommandLine& c) {
    return std::tie(c.dir, c.threads, c.quiet, c.progress, c.iterations, c.json_file, c.tolerance,
                    c.max_iterations, c.update, c.check_unique, c.start_file);
}

// The cap of 500 iterations and the damped update are filled in even though no tolerance is set,
// while passing --max-iterations without --tol is refused further down.
TEST(CommandLine, NoArgumentsMeansTheDefaults) {
    const ParsedCommandLine p = parse_command_line({});
    EXPECT_FALSE(p.exit_status);
    EXPECT_EQ(p.command_line.command, Command::run);
    // In the working directory, on all cores, with the progress lines, 20 iterations, no JSON.
    EXPECT_EQ(fields(p.command_line), std::make_tuple(std::string(), 0, false, false, 20,
                                                      std::string(), std::optional<double>(), 500,
                                                      std::string("damped"), false, std::string()));
}

TEST(CommandLine, EachOptionSetsItsOwnField) {
    testing::ScratchDir scratch;
    const std::string spaced = (scratch.path() / "a case with spaces").string();
    // The folder must exist before the parse, because -C with a missing directory is a usage
    // error. The space in its name shows that the path is kept whole in both the -C and the --dir=
    // form.
    std::filesystem::create_directory(spaced);
    // Starts from a default CommandLine and applies one change, so each expected value spells out
    // only what its options should alter and everything else stays at the default.
    auto with = [](auto change) {
        CommandLine c;
        change(c);
        return c;
    };
    // The --json and --start paths are not created here, so the parser has to take them as given.
    // --update damped names the default, so that case shows only that the word is accepted.
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } cases[] = {
        {{"-C", spaced}, with([&](CommandLine& c) { c.dir = spaced; })},
        {{"--dir=" + spaced}, with([&](CommandLine& c) { c.dir = spaced; })},
        {{"--threads", "3"}, with([](CommandLine& c) { c.threads = 3; })},
        {{"--threads=1"}, with([](CommandLine& c) { c.threads = 1; })},
        {{"--quiet"}, with([](CommandLine& c) { c.quiet = true; })},
        {{"--progress"}, with([](CommandLine& c) { c.progress = true; })},
        {{"--iterations", "3"}, with([](CommandLine& c) { c.iterations = 3; })},
        {{"--iterations", "1"}, with([](CommandLine& c) { c.iterations = 1; })},
        {{"--json", "out/r.json"}, with([](CommandLine& c) { c.json_file = "out/r.json"; })},
        {{"--json", "my results.json"},
         with([](CommandLine& c) { c.json_file = "my results.json"; })},
        {{"--tol", "1e-8"}, with([](CommandLine& c) { c.tolerance = 1e-8; })},
        {{"--tol", "0.001", "--max-iterations", "40", "--update", "anderson"},
         with([](CommandLine& c) {
             // The iteration cap is accepted here because --tol comes with it.
             c.tolerance = 0.001;
             c.max_iterations = 40;
             c.update = "anderson";
         })},
        {{"--update", "damped"}, with([](CommandLine& c) { c.update = "damped"; })},
        {{"--start", "../done/results.json"},
         with([](CommandLine& c) { c.start_file = "../done/results.json"; })},
        {{"--tol", "1e-9", "--check-unique"}, with([](CommandLine& c) {
             c.tolerance = 1e-9;
             c.check_unique = true;
         })},
        {{"--quiet", "--json", "r.json", "--iterations", "2", "--threads", "4"},
         with([](CommandLine& c) {
             c.quiet = true;
             c.json_file = "r.json";
             c.iterations = 2;
             c.threads = 4;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParsedCommandLine p = parse_command_line(c.args);
        ASSERT_FALSE(p.exit_status) << p.error;
        // Comparing the whole tuple also catches an option that sets its own field but disturbs
        // another.
        EXPECT_EQ(fields(p.command_line), fields(c.expected));
    }
}

TEST(CommandLine, UsageErrorsAreOneLineAndStatus2) {
    // Where options conflict, the expected name is the one given last: --tol then --iterations
    // must point at --iterations, and the reverse order at --tol. Where one option needs another,
    // it is the absent one: --max-iterations 30 alone must point at --tol. The count 99999999999
    // is all digits but too large for a 32-bit int.
    const struct {
        std::vector<std::string> args;
        std::string names; // what the message must point at
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"-x"}, "-x"},
        {{"Parameter.txt"}, "Parameter.txt"},
        {{"--threads", "abc"}, "--threads"},
        {{"--threads", "0"}, "--threads"},
        {{"--threads", "-2"}, "--threads"},
        {{"--threads", "2.5"}, "--threads"},
        {{"--threads"}, "--threads"},
        {{"--iterations", "0"}, "--iterations"},
        {{"--iterations", "3x"}, "--iterations"},
        {{"--iterations", "99999999999"}, "--iterations"},
        {{"--iterations", ""}, "--iterations"},
        {{"--iterations", "2", "--iterations", "3"}, "--iterations"},
        {{"--json"}, "--json"},
        {{"-C", "/no/such/directory"}, "/no/such/directory"},
        {{"-C", ""}, "an empty path"},
        {{"--json", ""}, "an empty path"},
        {{"compare", "", "b.json"}, "an empty path"},
        {{"compare", "a.json", ""}, "an empty path"},
        {{"--quiet", "--progress"}, "--progress"},
        // An exact count and a tolerance contradict each other.
        {{"--tol", "1e-6", "--iterations", "30"}, "--iterations"},
        {{"--iterations", "30", "--tol", "1e-6"}, "--tol"},
        {{"--max-iterations", "30"}, "--tol"},
        {{"--tol", "0"}, "--tol"},
        {{"--tol", "-1e-6"}, "--tol"},
        {{"--tol", "nan"}, "--tol"},
        {{"--tol", "1e-6x"}, "--tol"},
        {{"--tol", "1e-6", "--max-iterations", "0"}, "--max-iterations"},
        {{"--update", "newton"}, "--update"},
        {{"--check-unique"}, "--tol"},
        {{"--iterations", "5", "--check-unique"}, "--tol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        testing::expect_usage_error(parse_command_line(c.args), c.names);
    }
}

TEST(CommandLine, CompareRefinesOnlyWhenAsked) {
    // Neither path is created, so telling a file from a folder, or finding it missing, is not the
    // parser's work.
    const ParsedCommandLine plain = parse_command_line({"compare", "a.json", "b"});
    ASSERT_FALSE(plain.exit_status) << plain.error;
    EXPECT_EQ(plain.command_line.command, Command::compare);
    EXPECT_FALSE(plain.command_line.compare.refine);
    const ParsedCommandLine refined =
        parse_command_line({"compare", "a.json", "b", "--refine", "--threads", "3"});
    ASSERT_FALSE(refined.exit_status) << refined.error;
    EXPECT_TRUE(refined.command_line.compare.refine);
    // compare keeps a thread count of its own, whereas calibrate's --threads lands in the
    // top-level threads field.
    EXPECT_EQ(refined.command_line.compare.threads, 3);
    // A thread count without --refine must point at the missing option; with --refine present, the
    // count 0 is refused for its own value.
    testing::expect_usage_error(parse_command_line({"compare", "a", "b", "--threads", "2"}),
                                "--refine");
    testing::expect_usage_error(
        parse_command_line({"compare", "a", "b", "--refine", "--threads", "0"}), "--threads");
}

TEST(CommandLine, CalibrateTakesFreeKeysAndTargetsInTheirOrder) {
    const ParsedCommandLine p = parse_command_line(
        {"calibrate", "--free", "b=0.95:0.995", "--free", "gam0=0.05:0.3", "--target", "ky=4",
         "--target", "lbar=0.36", "-o", "out", "--target-tol", "1e-4", "--max-evaluations", "12",
         "--cold", "--threads", "3", "--quiet"});
    ASSERT_FALSE(p.exit_status) << p.error;
    const CommandLine& c = p.command_line;
    EXPECT_EQ(c.command, Command::calibrate);
    // An assertion that stops the test, since the lines below index both entries and would read
    // past the end of a shorter vector.
    ASSERT_EQ(c.calibrate.free.size(), 2u);
    // The bounds are compared exactly, so the text 0.95 must convert to the same double as the
    // literal.
    EXPECT_EQ(
        std::tie(c.calibrate.free[0].key, c.calibrate.free[0].lower, c.calibrate.free[0].upper),
        std::make_tuple(std::string("b"), 0.95, 0.995));
    EXPECT_EQ(
        std::tie(c.calibrate.free[1].key, c.calibrate.free[1].lower, c.calibrate.free[1].upper),
        std::make_tuple(std::string("gam0"), 0.05, 0.3));
    ASSERT_EQ(c.calibrate.targets.size(), 2u);
    EXPECT_EQ(std::tie(c.calibrate.targets[0].name, c.calibrate.targets[0].wanted),
              std::make_tuple(std::string("ky"), 4.0));
    EXPECT_EQ(std::tie(c.calibrate.targets[1].name, c.calibrate.targets[1].wanted),
              std::make_tuple(std::string("lbar"), 0.36));
    EXPECT_EQ(std::tie(c.calibrate.out, c.calibrate.target_tolerance, c.calibrate.max_evaluations,
                       c.calibrate.cold, c.threads, c.quiet),
              std::make_tuple(std::string("out"), 1e-4, 12, true, 3, true));
    // With only the required options given, the rest must show their defaults: an empty output
    // folder, a target tolerance of 1e-5, 40 evaluations and no cold start.
    const ParsedCommandLine d =
        parse_command_line({"calibrate", "--free", "b=0:1", "--target", "r=0.04"});
    ASSERT_FALSE(d.exit_status) << d.error;
    EXPECT_EQ(std::tie(d.command_line.calibrate.out, d.command_line.calibrate.target_tolerance,
                       d.command_line.calibrate.max_evaluations, d.command_line.calibrate.cold),
              std::make_tuple(std::string(), 1e-5, 40, false));
    // The last case is complete but for its order: with --quiet ahead of it, calibrate is no
    // longer taken as the command and is itself what the message names.
    const struct {
        std::vector<std::string> args;
        std::string names;
    } errors[] = {
        {{"calibrate", "--target", "ky=4"}, "--free"},
        {{"calibrate", "--free", "b=0:1"}, "--target"},
        {{"calibrate", "--free", "b=0:1", "--target", "ky=4", "--target-tol", "0"}, "--target-tol"},
        {{"calibrate", "--free", "b=0:1", "--target", "ky=4", "--max-evaluations", "0"},
         "--max-evaluations"},
        {{"--quiet", "calibrate", "--free", "b=0:1", "--target", "ky=4"}, "calibrate"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(::testing::PrintToString(e.args));
        testing::expect_usage_error(parse_command_line(e.args), e.names);
    }
    // A value of the wrong form is bad input, named by its option.
    const struct {
        const char* free;
        const char* target;
        const char* error;
    } values[] = {
        {"b=x:1", "ky=4",
         "olgui: --free b: 'x' is not a number; give KEY=LO:HI, such as b=0.95:0.995"},
        {"b=0.9", "ky=4", "olgui: --free b=0.9: give KEY=LO:HI, such as b=0.95:0.995"},
        {"b=0:1", "ky", "olgui: --target ky: give NAME=VALUE, such as ky=4.0"},
        {"b=0:1", "ky=inf", "olgui: --target ky: 'inf' is not a number; give NAME=VALUE"},
    };
    // The whole message is compared, since its start shows how far the parse got: b=x:1 splits, so
    // the key and the bad piece 'x' are named, while b=0.9 has no colon and is quoted entire. An
    // infinite target is refused as not being a number.
    for (const auto& v : values) {
        SCOPED_TRACE(v.error);
        const ParsedCommandLine bad =
            parse_command_line({"calibrate", "--free", v.free, "--target", v.target});
        EXPECT_EQ(bad.exit_status, 2);
        EXPECT_EQ(bad.error, v.error);
    }
}

TEST(CommandLine, HelpListsEveryOptionAndVersionNamesTheProgram) {
    for (const char* flag : {"--help", "-h"}) {
        const ParsedCommandLine p = parse_command_line({flag});
        EXPECT_EQ(p.exit_status, 0);
        EXPECT_EQ(p.error, "");
        // The last two strings are not options but phrases from the help's part on exit statuses.
        for (const char* option :
             {"--version", "-C,--dir", "--threads", "--quiet", "--progress", "--iterations",
              "--tol", "--max-iterations", "--update", "--check-unique", "--json", "--start",
              "Exit status", "3 a --tol run"})
            EXPECT_NE(p.output.find(option), std::string::npos) << option;
    }
    const ParsedCommandLine v = parse_command_line({"--version"});
    EXPECT_EQ(v.exit_status, 0);
    // An exact match, final newline included, built from the program's own constants so that a new
    // version or revision needs no edit here.
    EXPECT_EQ(v.output,
              std::string("olgui ") + program_version + " (revision " + source_revision + ")\n");
}

} // namespace
} // namespace olgui
