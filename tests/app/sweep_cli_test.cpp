/*
 * Checks how sweep command lines are parsed, by calling the two parsers and looking at what they
 * return; the tests themselves start no sweep. An accepted line is compared with a CommandLine
 * built by hand, through one tuple of fields, so an option that also disturbs another listed field
 * fails too. Refused lines sit in tables beside the text handed to the shared usage-error check.
 * The same expectations serve olgui sweep and the MPI program, which has a parser of its own.
 */
#include "app/cli.hpp"
#include "usage_error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace olgui {
namespace {

// The tuple holds references into c, so c must outlive it; a temporary made inside an EXPECT_EQ
// does, since it lasts to the end of that statement. A field left out here is not compared at all:
// transition, transition_words and base_choice are, and the transition test reads them one by one.
auto fields(const CommandLine& c) {
    const sweep::SweepOptions& s = c.sweep;
    return std::tie(c.command, c.dir, c.threads, c.quiet, c.iterations, c.tolerance,
                    c.max_iterations, c.update, c.assets, s.file, s.out, s.jobs, s.force, s.slurm,
                    s.array_limit, s.submit, s.collect, s.task, s.warm);
}

// The change runs last, on top of a default CommandLine with the file and folder of the test's
// usual arguments. What it leaves alone must therefore come out of the parser at its default, and
// it may also replace the file and folder, as the MPI test does.
CommandLine sweep_of(std::function<void(CommandLine&)> change) {
    CommandLine c;
    c.command = Command::sweep;
    c.sweep.file = "my sweep.txt";
    c.sweep.out = "out dir";
    change(c);
    return c;
}

// The first case adds no option and so pins the defaults. Both names hold a space, which must
// survive as part of one argument.
TEST(SweepCommandLine, EachOptionSetsItsOwnField) {
    const std::vector<std::string> head = {"sweep", "my sweep.txt", "-o", "out dir"};
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } cases[] = {
        {{}, sweep_of([](CommandLine&) {})},
        {{"-j", "3"}, sweep_of([](CommandLine& c) { c.sweep.jobs = 3; })},
        {{"--jobs=2", "--threads", "4"}, sweep_of([](CommandLine& c) {
             // One value is joined by an equals sign and the other is a separate argument; threads
             // belongs to the command line itself, jobs to its sweep part.
             c.sweep.jobs = 2;
             c.threads = 4;
         })},
        {{"--iterations", "3", "--quiet", "--force"}, sweep_of([](CommandLine& c) {
             c.iterations = 3;
             c.quiet = true;
             c.sweep.force = true;
         })},
        {{"--slurm", "--array-limit", "10", "--submit"}, sweep_of([](CommandLine& c) {
             // The three go together because --array-limit and --submit are each refused without
             // --slurm, as the table of usage errors shows.
             c.sweep.slurm = true;
             c.sweep.array_limit = 10;
             c.sweep.submit = true;
         })},
        {{"--tol", "1e-8", "--max-iterations", "50", "--update", "anderson"},
         sweep_of([](CommandLine& c) {
             // --max-iterations is accepted here because --tol is given too; without it the plain
             // sweep refuses the option.
             c.tolerance = 1e-8;
             c.max_iterations = 50;
             c.update = "anderson";
         })},
        {{"--assets", "continuous"}, sweep_of([](CommandLine& c) { c.assets = "continuous"; })},
        {{"--collect"}, sweep_of([](CommandLine& c) { c.sweep.collect = true; })},
        {{"--tol", "1e-8", "--warm"}, sweep_of([](CommandLine& c) {
             c.tolerance = 1e-8;
             c.sweep.warm = true;
         })},
        {{"--task", "2"}, sweep_of([](CommandLine& c) { c.sweep.task = 2; })},
        {{"-C", "/"}, sweep_of([](CommandLine& c) { c.dir = "/"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = head;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParsedCommandLine p = parse_command_line(args);
        // A refused line ends the test here with the parser's message, as its fields would not be
        // worth comparing.
        ASSERT_FALSE(p.exit_status) << p.error;
        EXPECT_EQ(fields(p.command_line), fields(c.expected));
    }
    // The options may come before the file too.
    const ParsedCommandLine p =
        parse_command_line({"sweep", "--out=out dir", "-j", "2", "my sweep.txt"});
    ASSERT_FALSE(p.exit_status) << p.error;
    EXPECT_EQ(fields(p.command_line), fields(sweep_of([](CommandLine& c) { c.sweep.jobs = 2; })));
}

TEST(SweepCommandLine, UsageErrorsAreOneLineAndStatus2) {
    const struct {
        // The text that goes with a line is not always an option on it: --max-iterations 9 alone
        // is paired with --tol, and --submit alone with --slurm, the option it lacks.
        std::vector<std::string> args;
        std::string names;
    } cases[] = {
        {{"sweep"}, "FILE"},
        {{"sweep", "s.txt"}, "--out"},
        {{"sweep", "s.txt", "-o"}, "-o"},
        {{"sweep", "s.txt", "-o", ""}, "an empty path"},
        {{"sweep", "s.txt", "--out="}, "--out"},
        {{"sweep", "", "-o", "out"}, "an empty path"},
        {{"sweep", "s.txt", "-o", "out", "-j", "0"}, "--jobs"},
        {{"sweep", "s.txt", "-o", "out", "--task", ""}, "--task"},
        {{"sweep", "s.txt", "-o", "out", "--task", "0"}, "--task"},
        {{"sweep", "s.txt", "-o", "out", "--json", "r.json"}, "--json"},
        {{"sweep", "s.txt", "-o", "out", "--progress"}, "--progress"},
        {{"sweep", "s.txt", "-o", "out", "--submit"}, "--slurm"},
        {{"sweep", "s.txt", "-o", "out", "--tol", "1e-6", "--iterations", "3"}, "--tol"},
        {{"sweep", "s.txt", "-o", "out", "--max-iterations", "9"}, "--tol"},
        {{"sweep", "s.txt", "-o", "out", "--tol", "0"}, "--tol"},
        {{"sweep", "s.txt", "-o", "out", "--update", "newton"}, "--update"},
        {{"sweep", "s.txt", "-o", "out", "--assets", "spline"}, "--assets"},
        {{"sweep", "s.txt", "-o", "out", "--array-limit", "4"}, "--slurm"},
        {{"sweep", "s.txt", "-o", "out", "--slurm", "--collect"}, "--collect"},
        {{"sweep", "s.txt", "-o", "out", "--slurm", "-j", "2"}, "--slurm"},
        {{"sweep", "s.txt", "-o", "out", "--task", "2", "--collect"}, "--task"},
        {{"sweep", "s.txt", "-o", "out", "--warm"}, "--tol"},
        {{"sweep", "s.txt", "-o", "out", "--tol", "1e-6", "--warm", "--slurm"}, "--slurm"},
        {{"sweep", "s.txt", "-o", "out", "--tol", "1e-6", "--warm", "--task", "2"}, "--warm"},
        {{"sweep", "a.txt", "b.txt", "-o", "out"}, "b.txt"},
        {{"--threads", "2", "sweep", "s.txt", "-o", "out"}, "after the word sweep"},
        {{"--json", "r.json", "sweep", "s.txt", "-o", "out"}, "after the word sweep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParsedCommandLine p = parse_command_line(c.args);
        testing::expect_usage_error(p, c.names);
        // The last two lines of the table go wrong before the word sweep, yet they too must point
        // to the sweep's help and not to the general one.
        EXPECT_NE(p.error.find("(see olgui sweep --help)"), std::string::npos) << p.error;
    }
}

// A sweep of transitions passes the transition's options on as they were
// given, checked by the transition's own parser, and solves the base as
// the transitions solve their ends: to their tolerance, Anderson's update
// unless told otherwise.
TEST(SweepCommandLine, ATransitionSweepPassesTheTransitionsOptionsOnAsGiven) {
    const struct {
        std::vector<std::string> args;
        // The values stay text, but the order is not that of the command line: --periods 80 given
        // before --tol 1e-8 comes out after --tol and --update. The comparison is exact, so a
        // change of that order fails here.
        std::vector<std::string> words;
        // With no options the words stay empty while the base still gets 1e-6, 500 and anderson.
        // With --max-iterations 40 alone only the 500 becomes 40, and no --tol is asked for,
        // unlike in a plain sweep. The leading 20 is not compared below.
        RunChoice base;
    } cases[] = {
        {{}, {}, {20, 1e-6, 500, "anderson"}},
        {{"--periods", "80", "--tol", "1e-8", "--update", "damped", "--from", "5"},
         {"--tol", "1e-8", "--update", "damped", "--periods", "80", "--from", "5"},
         {20, 1e-8, 500, "damped"}},
        {{"--max-iterations", "40"}, {"--max-iterations", "40"}, {20, 1e-6, 40, "anderson"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"sweep", "s.txt", "-o", "out", "--transition", "base"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParsedCommandLine p = parse_command_line(args);
        ASSERT_FALSE(p.exit_status) << p.error;
        const sweep::SweepOptions& o = p.command_line.sweep;
        EXPECT_EQ(o.transition, "base");
        EXPECT_EQ(o.transition_words, c.words);
        EXPECT_EQ(o.base_choice.tolerance, c.base.tolerance);
        EXPECT_EQ(o.base_choice.max_iterations, c.base.max_iterations);
        EXPECT_EQ(o.base_choice.update, c.base.update);
    }
    // These start without --transition, so that the first case can show --periods refused for lack
    // of it; the others bring their own.
    const struct {
        std::vector<std::string> args;
        std::string names;
    } bad[] = {
        {{"--periods", "40"}, "--transition"},
        {{"--transition", "base", "--iterations", "3"}, "--iterations"},
        {{"--transition", "base", "--tol", "1e-6", "--warm"}, "--warm"},
        {{"--transition", "base", "--periods", "0"}, "--periods"},
        {{"--transition", "base", "--from", "x"}, "--from"},
        {{"--transition", ""}, "an empty path"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"sweep", "s.txt", "-o", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::expect_usage_error(parse_command_line(args), c.names);
    }
    // The MPI program's arguments begin with the file, with no word sweep before it, and yield the
    // same kind of words.
    const ParsedCommandLine mpi = parse_mpi_sweep_command_line(
        {"s.txt", "-o", "out", "--transition", "base", "--periods", "40"});
    ASSERT_FALSE(mpi.exit_status) << mpi.error;
    EXPECT_EQ(mpi.command_line.sweep.transition_words,
              (std::vector<std::string>{"--periods", "40"}));
}

TEST(SweepCommandLine, HelpListsTheSweepOptions) {
    const ParsedCommandLine top = parse_command_line({"--help"});
    EXPECT_NE(top.output.find("sweep"), std::string::npos) << top.output;
    const ParsedCommandLine p = parse_command_line({"sweep", "--help"});
    EXPECT_EQ(p.exit_status, 0);
    // The list is written by hand, so a new option is looked for only once it is added here.
    for (const char* option : {"FILE", "--out", "--jobs", "--threads", "--iterations", "--tol",
                               "--max-iterations", "--update", "--quiet", "--force", "--slurm",
                               "--array-limit", "--submit", "--collect", "--task", "Exit status"})
        EXPECT_NE(p.output.find(option), std::string::npos) << option << "\n" << p.output;
    // The sweep refuses --json, so its help must not offer it.
    EXPECT_EQ(p.output.find("--json"), std::string::npos) << p.output;
}

TEST(SweepCommandLine, TheMpiProgramTakesTheSharedOptionsOnly) {
    const ParsedCommandLine p =
        parse_mpi_sweep_command_line({"s.txt", "-o", "out", "--threads", "2", "--tol", "1e-7",
                                      "--update", "anderson", "--force", "--quiet"});
    ASSERT_FALSE(p.exit_status) << p.error;
    // The change replaces the usual file and folder as well, since this line names others.
    EXPECT_EQ(fields(p.command_line), fields(sweep_of([](CommandLine& c) {
                  c.sweep.file = "s.txt";
                  c.sweep.out = "out";
                  c.threads = 2;
                  c.tolerance = 1e-7;
                  c.update = "anderson";
                  c.sweep.force = true;
                  c.quiet = true;
              })));
    // Each is an option olgui sweep knows. The refusal must carry status 2 and point to the MPI
    // program's own help, not to that of olgui sweep.
    for (const char* option : {"-j", "--slurm", "--collect", "--task", "--warm"}) {
        const ParsedCommandLine bad = parse_mpi_sweep_command_line({"s.txt", "-o", "out", option});
        EXPECT_EQ(bad.exit_status, 2) << option;
        EXPECT_NE(bad.error.find("(see olgui-sweep-mpi --help)"), std::string::npos) << bad.error;
    }
}

} // namespace
} // namespace olgui
