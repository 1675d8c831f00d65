#include "app/cli.hpp"
#include "app/command_folder.hpp"
#include "app/man_page.hpp"
#include "app/manual_sections.hpp"
#include "app/option_values.hpp"
#include "model/solve_method.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/version.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace olgui {

namespace {

namespace fs = std::filesystem;

constexpr const char* description =
    "olgui computes the stationary equilibrium of an overlapping-generations economy from\n"
    "Parameter.txt and germanprod.txt in its working directory and rewrites the report\n"
    "fa1a.txt after every iteration.";

constexpr const char* footer = "Exit status: 0 all iterations done, 1 the run stopped, "
                               "2 bad input or usage, 3 a --tol run did not meet its tolerance "
                               "or --check-unique found more than one fixed point.";

// A whole number of at least 1, with a message that says so. The empty
// description keeps the help to "N".
const CLI::Validator at_least_one(
    [](const std::string& text) -> std::string {
        // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused. "12x"
        // is refused because ptr stops at the x, "2147483648" because ec reports that it is out of
        // range, and an empty text because there is no digit to read.
        int32_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end || value < 1)
            return "'" + text + "' is not a whole number from 1 to 2147483647";
        // CLI11 takes an empty string from a validator as acceptance and any other text as the
        // error message.
        return {};
    },
    "");

// A path, for an option that is given one: an empty text names nothing,
// and further on would fail with a filesystem error rather than a usage
// line (or, for -C, stay in the working directory).
const CLI::Validator names_a_path(
    [](const std::string& text) {
        return text.empty() ? std::string("an empty path names no file") : "";
    },
    "");

// Checks run in the order they are added, so an empty DIR gets the message of names_a_path before
// the directory test sees it. The directory test is a copy with an empty description, which keeps
// its own words out of the help.
void add_dir_option(CLI::App& app, CommandLine& cl) {
    app.add_option("-C,--dir", cl.dir, "Run as if started in DIR")
        ->type_name("DIR")
        ->check(names_a_path)
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
}

// Returns the option so that add_tolerance_options can make it and --tol exclude each other.
CLI::Option* add_iterations_option(CLI::App& app, CommandLine& cl) {
    return app
        .add_option("--iterations", cl.iterations,
                    "Outer iterations, at least 1, and the length of the convergence record")
        ->type_name("N")
        ->capture_default_str()
        ->check(at_least_one);
}

const CLI::Validator positive_number(
    [](const std::string& text) -> std::string {
        // strtod stops at the first character it can't use, so "1e-6x" leaves end at the x and is
        // refused. The test is written !(value > 0) rather than value <= 0 because NaN compares
        // false both ways and must be refused too. "1e999" overflows to infinity and fails
        // isfinite. Leading spaces pass here, unlike in at_least_one.
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(value > 0) || !std::isfinite(value))
            return "'" + text + "' is not a positive number";
        return {};
    },
    "");

// The households' saving choice, for every command that solves the model.
void add_assets_option(CLI::App& app, std::string& assets) {
    app.add_option("--assets", assets,
                   "The saving choice: grid (the points of the asset grid, the default) or "
                   "continuous (any assets up to kmax, values and mass read between the points)")
        ->type_name("MODEL")
        ->check(CLI::IsMember({"grid", "continuous"}).description(""));
}

// Solving to a tolerance instead of an exact count of iterations.
void add_tolerance_options(CLI::App& app, CommandLine& cl, CLI::Option* iterations) {
    CLI::Option* tol =
        app.add_option("--tol", cl.tolerance,
                       "Iterate until the gap is below X instead of an exact count; exit "
                       "status 3 when it is not met")
            ->type_name("X")
            ->check(positive_number)
            ->excludes(iterations);
    app.add_option("--max-iterations", cl.max_iterations, "With --tol: at most N iterations")
        ->type_name("N")
        ->capture_default_str()
        ->check(at_least_one)
        ->needs(tol);
    app.add_option("--update", cl.update,
                   "How the guesses move: damped (halfway, the default) or anderson "
                   "(Anderson acceleration)")
        ->type_name("METHOD")
        ->check(CLI::IsMember({"damped", "anderson"}).description(""));
    add_assets_option(app, cl.assets);
}

// The options of a model run, for every command that runs the model.
// The threads of a command that solves in this process.
void add_threads_option(CLI::App& app, CommandLine& cl) {
    // The check refuses 0, so a 0 left in cl.threads can only mean that the option was not given.
    app.add_option("--threads", cl.threads,
                   "Worker threads, at least 1 (default: all cores, or OMP_NUM_THREADS)")
        ->type_name("N")
        ->check(at_least_one);
}

void add_run_options(CLI::App& app, CommandLine& cl) {
    add_dir_option(app, cl);
    add_threads_option(app, cl);
    CLI::Option* quiet = app.add_flag("--quiet", cl.quiet, "Print no progress lines");
    app.add_flag("--progress", cl.progress,
                 "Show one status line on the terminal instead of the progress lines")
        ->excludes(quiet);
    add_tolerance_options(app, cl, add_iterations_option(app, cl));
    app.add_flag("--check-unique", cl.check_unique,
                 "With --tol: solve again with either update from the start guesses with only "
                 "their capital scaled by 0.5, 1 and 2 (five more solves), and report on standard "
                 "error every distinct fixed point and how many solves met the tolerance; exit "
                 "status 3 when there is more than one")
        ->needs("--tol");
    app.add_option("--json", cl.json_file,
                   "Write the results as JSON to FILE after every iteration; - writes them to "
                   "standard output")
        ->type_name("FILE")
        ->check(names_a_path);
    app.add_option("--start", cl.start_file,
                   "Start from the next guesses of the results document FILE of a run on the "
                   "same grids and scenario instead of the built-in start values")
        ->type_name("FILE")
        ->check(names_a_path);
    app.add_option("--set", cl.set,
                   "Use VALUE for KEY instead of what Parameter.txt says (repeatable)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false)
        ->take_all();
    app.add_flag("--strict", cl.strict,
                 "Stop before any computation on any notice or warning about the inputs");
}

constexpr const char* sweep_description =
    "Runs the scenarios of a sweep file in OUT/0001, OUT/0002, ... and writes\n"
    "OUT/summary.csv; scenarios finished before for the same inputs are skipped.";

constexpr const char* sweep_footer =
    "Exit status: 0 every scenario finished, 1 a scenario failed or has no results, "
    "2 bad sweep file or usage, 3 all finished but a --tol run did not meet its tolerance.";

// The options of olgui transition that a sweep of transitions passes on to
// every transition as they were given, and the transition's own parser
// checks: those the sweep has of its own (--tol, --max-iterations,
// --update, --assets), then these. A new option of the transition takes a line here.
struct PassedOption {
    const char* name;
    const char* type; // none: a flag
    const char* help;
};
constexpr const char* shared_with_transitions[] = {"--tol", "--max-iterations", "--update",
                                                   "--assets"};
constexpr PassedOption passed_to_transitions[] = {
    {"--periods", "T", "With --transition: periods of every path (200 by default)"},
    {"--from", "T0", "With --transition: the first period of the reforms' policy (1: at once)"},
    {"--compensate", nullptr,
     "With --transition: then the compensated path of every transition, and its efficiency "
     "gain in the summary"},
};

void add_transition_sweep_options(CLI::App& app, CommandLine& cl) {
    CLI::Option* transition =
        app.add_option("--transition", cl.sweep.transition,
                       "Run a transition from the scenario folder BASE to every scenario, each "
                       "from BASE's steady state, solved once in OUT/base; --tol, "
                       "--max-iterations, --update and --assets are then the transitions'")
            ->type_name("BASE")
            ->check(names_a_path);
    for (const PassedOption& o : passed_to_transitions) {
        if (o.type == nullptr)
            app.add_flag(o.name, o.help)->needs(transition);
        else
            app.add_option(o.name, o.help)->type_name(o.type)->needs(transition);
    }
    if (CLI::Option* iterations = app.get_option_no_throw("--iterations"))
        transition->excludes(iterations);
    // A transition has a tolerance of its own: its limit needs none given.
    CLI::Option* tol = app.get_option_no_throw("--tol");
    CLI::Option* max_iterations = app.get_option_no_throw("--max-iterations");
    max_iterations->remove_needs(tol);
    app.parse_complete_callback([tol, max_iterations, transition] {
        if (max_iterations->count() > 0 && tol->count() == 0 && transition->count() == 0)
            throw CLI::RequiresError(max_iterations->get_name(), tol->get_name());
    });
}

// The words a sweep of transitions passes on, checked by the transition's
// parser; the base's steady state is solved as the transitions solve it.
void finish_transition_sweep(const CLI::App& app, ParsedCommandLine& parsed) {
    CommandLine& cl = parsed.command_line;
    if (cl.sweep.transition.empty()) return;
    std::vector<std::string> words;
    auto pass = [&](const char* name, bool flag) {
        const CLI::Option* o = app.get_option_no_throw(name);
        if (o == nullptr) return;
        if (flag) {
            if (o->count() > 0) words.emplace_back(name);
            return;
        }
        for (const std::string& value : o->results()) words.insert(words.end(), {name, value});
    };
    for (const char* name : shared_with_transitions) pass(name, false);
    for (const PassedOption& o : passed_to_transitions) pass(o.name, o.type == nullptr);
    std::vector<std::string> check = {"transition", ".", "."};
    check.insert(check.end(), words.begin(), words.end());
    const ParsedCommandLine as_transition = parse_command_line(check);
    if (as_transition.exit_status) {
        parsed.exit_status = 2;
        parsed.error = as_transition.error;
        return;
    }
    const TransitionCommandOptions& t = as_transition.command_line.transition;
    cl.sweep.transition_words = std::move(words);
    cl.sweep.base_choice = {
        cl.iterations, t.tolerance, t.max_iterations,
        update_name(steady_state_update(
            path_update_named(t.update, parse_asset_choice(t.assets).value_or(AssetChoice::grid)))),
        parse_asset_choice(t.assets).value_or(AssetChoice::grid)};
}

// The options of every form of a sweep; `local` adds those of the local
// pool, Slurm and single tasks.
void add_sweep_options(CLI::App& app, CommandLine& cl, bool local) {
    sweep::SweepOptions& sw = cl.sweep;
    app.add_option("FILE", sw.file, "The sweep file")->required()->check(names_a_path);
    app.add_option("-o,--out", sw.out, "The folder of the scenarios and the summary")
        ->type_name("OUT")
        ->required()
        ->check(names_a_path);
    add_dir_option(app, cl);
    app.add_option("--threads", cl.threads,
                   "Threads of each run, at least 1 (default: the cores shared among the runs)")
        ->type_name("N")
        ->check(at_least_one);
    add_tolerance_options(app, cl, add_iterations_option(app, cl));
    app.add_flag("--quiet", cl.quiet, "Print no progress line, only failures");
    app.add_flag("--force", sw.force, "Run finished scenarios again");
    app.add_flag("--strict", sw.strict,
                 "Check every scenario's inputs first; any notice or warning stops the sweep");
    add_transition_sweep_options(app, cl);
    if (!local) return;
    CLI::Option* jobs =
        app.add_option("-j,--jobs", sw.jobs, "Scenarios run at once (default: as fit the cores)")
            ->type_name("N")
            ->check(at_least_one);
    CLI::Option* slurm = app.add_flag(
        "--slurm", sw.slurm, "Write the Slurm array job OUT/sweep.sbatch instead of running");
    app.add_option("--array-limit", sw.array_limit, "Slurm: at most N tasks at once (%N)")
        ->type_name("N")
        ->check(at_least_one)
        ->needs(slurm);
    app.add_flag("--submit", sw.submit, "Slurm: submit the job with sbatch")->needs(slurm);
    CLI::Option* warm = app.add_flag("--warm", sw.warm,
                                     "With --tol: start each run from the results of the "
                                     "finished scenario nearest to it in the swept keys");
    if (CLI::Option* tol = app.get_option_no_throw("--tol")) warm->needs(tol);
    CLI::Option* collect = app.add_flag(
        "--collect", sw.collect, "Write OUT/summary.csv from what the runs left, run nothing");
    CLI::Option* task =
        app.add_option("--task", sw.task, "Run scenario I alone, as Slurm task I does")
            ->type_name("I")
            ->check(at_least_one);
    slurm->excludes(jobs);
    collect->excludes(jobs)->excludes(slurm);
    task->excludes(jobs)->excludes(slurm)->excludes(collect);
    warm->excludes(slurm)->excludes(collect)->excludes(task);
    warm->excludes(app.get_option("--transition"));
}

// "olgui 0.1.0 (revision 1a2b3c4)": the revision tells builds of one version apart.
std::string version_text(const std::string& program) {
    return program + " " + program_version + " (revision " + source_revision + ")";
}

constexpr const char* compare_description =
    "Compares two economies, each a results document (--json) or a folder holding\n"
    "results.json: the head values of their reports side by side, and the welfare gain\n"
    "of newborns in the reform as a consumption-equivalent variation.";

constexpr const char* compare_footer =
    "Exit status: 0 compared, 1 a --refine solve stopped, 2 a file that cannot be read or "
    "interpreted, economies that cannot be compared, or usage.";

void add_compare_options(CLI::App& app, CompareOptions& o) {
    app.add_option("BASE", o.base, "The baseline economy")->required()->check(names_a_path);
    app.add_option("REFORM", o.reform, "The reform economy")->required()->check(names_a_path);
    CLI::Option* csv = app.add_flag("--csv", o.csv, "Write the table as CSV");
    app.add_flag("--json", o.json, "Write the table as a JSON document")->excludes(csv);
    CLI::Option* refine = app.add_flag(
        "--refine", o.refine,
        "Solve both economies again from the inputs their documents hold, at twice nk and nl, "
        "to the smaller of their tolerances, and show the gain at both grids");
    app.add_option("--latex", o.latex,
                   "Also write the table as a booktabs tabular to FILE, for a paper to \\input")
        ->type_name("FILE")
        ->check(names_a_path);
    app.add_option("--threads", o.threads, "With --refine: threads of the solves, at least 1")
        ->type_name("N")
        ->check(at_least_one)
        ->needs(refine);
}

constexpr const char* transition_description =
    "Computes the path of the economy from the steady state of the scenario folder BASE\n"
    "to that of REFORM, which may differ only in policy, and the welfare of every cohort\n"
    "alive at the reform or born during it; writes OUT/paths.csv, OUT/cohorts.csv and\n"
    "OUT/transition.json after every path iteration.";

constexpr const char* transition_footer =
    "Exit status: 0 an equilibrium path (both steady states and the path met the tolerance, "
    "and the path arrived at REFORM's steady state by period T), 1 it stopped, 2 bad input or "
    "usage, 3 no equilibrium path, each failing condition named on standard error (the files "
    "hold the path of the smallest gap).";

// A folder as the command will read it once it runs in DIR of -C (or
// where it started). -C is added before the options that name folders,
// so that its value is set when theirs are checked.
CLI::Validator existing_directory_in(const std::string& dir) {
    return CLI::Validator(
        [&dir](const std::string& text) {
            std::error_code ec;
            if (fs::is_directory(as_named_from_start(dir, text), ec)) return std::string();
            return "Directory does not exist: " + text;
        },
        "");
}

void add_transition_options(CLI::App& app, CommandLine& cl) {
    TransitionCommandOptions& o = cl.transition;
    add_dir_option(app, cl);
    app.add_option("BASE", o.base, "The scenario folder of the economy before the reform")
        ->required()
        ->check(existing_directory_in(cl.dir));
    app.add_option("REFORM", o.reform, "The scenario folder of the reform")
        ->required()
        ->check(existing_directory_in(cl.dir));
    app.add_option("-o,--out", o.out,
                   "The folder of the documents; BASE, REFORM, OUT and FILE "
                   "are named from DIR of -C when they are relative")
        ->type_name("OUT")
        ->capture_default_str();
    app.add_option("--periods", o.periods,
                   "Periods of the path, after which REFORM's steady state holds")
        ->type_name("T")
        ->capture_default_str()
        ->check(at_least_one);
    app.add_option("--from", o.from,
                   "The first period of REFORM's policy, announced at period 1 (1: at once)")
        ->type_name("T0")
        ->capture_default_str()
        ->check(at_least_one);
    app.add_option("--tol", o.tolerance, "Tolerance of the steady states and of the path")
        ->type_name("X")
        ->capture_default_str()
        ->check(positive_number);
    app.add_option("--max-iterations", o.max_iterations,
                   "At most N iterations of each steady state and of the path")
        ->type_name("N")
        ->capture_default_str()
        ->check(at_least_one);
    app.add_option("--update", o.update,
                   "How the path's guesses move: anderson (the default with --assets grid), "
                   "damped (halfway) or newton (Newton's steps with the Jacobian of the path "
                   "around REFORM's steady state, the default with --assets continuous; the "
                   "steady states then move by anderson)")
        ->type_name("METHOD")
        ->check(CLI::IsMember({"damped", "anderson", "newton"}).description(""));
    add_assets_option(app, o.assets);
    app.add_option("--base-start", o.base_start,
                   "Start BASE's steady state from the next guesses of the results document "
                   "FILE (a finished run of BASE, on the same grids and scenario) instead of the "
                   "built-in start values")
        ->type_name("FILE")
        ->check(names_a_path);
    app.add_flag("--compensate", o.compensate,
                 "Then the compensated path: transfers that bring every household alive at the "
                 "reform back to its value in BASE and give every cohort born from the reform on "
                 "the same gain, financed by debt of zero present value; that gain is the "
                 "reform's efficiency gain (OUT/compensation.csv, and in transition.json)");
    app.add_option("--latex", o.latex,
                   "Also write the gains of a cohort every ten years of age and of some born "
                   "during the path, with the shares better and worse off, as a booktabs tabular "
                   "to FILE at the end (outside OUT)")
        ->type_name("FILE")
        ->check(names_a_path);
    add_threads_option(app, cl);
    CLI::Option* quiet = app.add_flag("--quiet", cl.quiet, "Print no progress lines");
    app.add_flag("--progress", cl.progress,
                 "Show one status line on standard error instead of the progress lines")
        ->excludes(quiet);
}

constexpr const char* calibrate_description =
    "Finds the values of the free keys, each inside its bracket, at which the steady state of\n"
    "Parameter.txt and germanprod.txt in DIR meets the targets, named by the keys of the\n"
    "results document's results; writes OUT/Parameter.txt with those values, the profile,\n"
    "the final run's fa1a.txt and results.json, and OUT/calibration.json.";

constexpr const char* calibrate_footer =
    "Exit status: 0 every target met, 1 a solve stopped, 2 bad input or usage, 3 a target "
    "not met (beyond a bracket, the evaluations ran out, or the grid's noise floor is "
    "coarser than the tolerance); OUT then holds the closest point.";

// --free and --target as given, for finish_calibrate to read.
struct CalibrateTexts {
    std::vector<std::string> free, targets;
};

void add_calibrate_options(CLI::App& app, CommandLine& cl, CalibrateTexts& texts) {
    CalibrateOptions& o = cl.calibrate;
    add_dir_option(app, cl);
    app.add_option("--free", texts.free, "A key to calibrate and its bracket (repeatable)")
        ->type_name("KEY=LO:HI")
        ->required()
        ->allow_extra_args(false)
        ->take_all();
    app.add_option("--target", texts.targets,
                   "A key of the results and the value it should take, one for each free key "
                   "(repeatable)")
        ->type_name("NAME=VALUE")
        ->required()
        ->allow_extra_args(false)
        ->take_all();
    app.add_option("-o,--out", o.out,
                   "The folder of the calibrated inputs and results, named from DIR of -C "
                   "when it is relative (default: calibrated)")
        ->type_name("OUT")
        ->check(names_a_path);
    app.add_option("--target-tol", o.target_tolerance,
                   "Every target within X of its value, relative (absolute for a value of 0)")
        ->type_name("X")
        ->capture_default_str()
        ->check(positive_number);
    app.add_option("--max-evaluations", o.max_evaluations, "At most N steady states in the search")
        ->type_name("N")
        ->capture_default_str()
        ->check(at_least_one);
    app.add_flag("--cold", o.cold,
                 "Solve every steady state from the built-in start values, not from the "
                 "nearest one solved before");
    add_assets_option(app, o.assets);
    add_threads_option(app, cl);
    app.add_flag("--quiet", cl.quiet, "No progress lines on standard error");
}

// The free keys and targets from their texts; a text that is none ends
// the program as bad input.
void finish_calibrate(const CalibrateTexts& texts, ParsedCommandLine& parsed) {
    CalibrateOptions& o = parsed.command_line.calibrate;
    try {
        for (const std::string& f : texts.free) o.free.push_back(parse_free_key(f));
        for (const std::string& t : texts.targets) o.targets.push_back(parse_target(t));
    } catch (const InputError& e) {
        parsed.exit_status = 2;
        parsed.error = std::string("olgui: ") + e.what();
    }
}

// CLI11 takes the arguments last first. `usage` names the help to see.
void parse_with(CLI::App& app, ParsedCommandLine& parsed, const std::vector<std::string>& args,
                const std::function<std::string()>& usage) {
    // The parser takes words off the end of the vector, so "sweep f -o d" has to be passed as d,
    // -o, f, sweep. It also changes the vector, hence a copy and not args itself.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // Help and version requests arrive as CLI::Success, which is itself a CLI::ParseError, so
        // its handler must come first or --help would end with status 2.
        app.parse(reversed);
    } catch (const CLI::Success& e) {
        std::ostringstream out, err;
        parsed.exit_status = app.exit(e, out, err);
        parsed.output = out.str();
    } catch (const CLI::ParseError& e) {
        // ParsedCommandLine::error promises a single line, and messages of CLI11 can hold line
        // breaks.
        std::string message = e.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        // CLI11 has exit codes of its own for each kind of error; they are replaced by the 2 that
        // the help texts promise for bad usage.
        parsed.exit_status = 2;
        parsed.error = "olgui: " + message + " (see " + usage() + " --help)";
    }
}

} // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    CommandLine& cl = parsed.command_line;
    CLI::App app{description, "olgui"};
    app.set_version_flag("--version", version_text("olgui"));
    app.footer(footer);
    add_run_options(app, cl);
    CLI::App* sweep = app.add_subcommand("sweep", sweep_description);
    sweep->footer(sweep_footer);
    add_sweep_options(*sweep, cl, true);
    // The run's options before the word of a subcommand would be silently
    // dropped.

    CLI::App* compare = app.add_subcommand("compare", compare_description);
    compare->footer(compare_footer);
    add_compare_options(*compare, cl.compare);
    CLI::App* transition = app.add_subcommand("transition", transition_description);
    transition->footer(transition_footer);
    add_transition_options(*transition, cl);
    CLI::App* calibrate = app.add_subcommand("calibrate", calibrate_description);
    calibrate->footer(calibrate_footer);
    CalibrateTexts calibrate_texts;
    add_calibrate_options(*calibrate, cl, calibrate_texts);
    for (CLI::App* sub : {sweep, compare, transition, calibrate})
        sub->preparse_callback([&app, sub](std::size_t) {
            for (const CLI::Option* option : app.get_options())
                if (option->count() > 0 && option->get_name() != "--help")
                    throw CLI::ValidationError(option->get_name(),
                                               "the options of olgui " + sub->get_name() +
                                                   " go after the word " + sub->get_name());
        });

    // The manual page, for the build; hidden from the help.
    bool man = false;
    app.add_flag("--man", man, "Print the manual page")->group("");

    parse_with(app, parsed, args, [&] {
        if (sweep->parsed()) return std::string("olgui sweep");
        if (compare->parsed()) return std::string("olgui compare");
        if (transition->parsed()) return std::string("olgui transition");
        if (calibrate->parsed()) return std::string("olgui calibrate");
        return std::string("olgui");
    });
    cl.args = args;
    if (!parsed.exit_status && man) {
        parsed.exit_status = 0;
        parsed.output = man_page(app, olgui_manual_text());
    }
    if (!parsed.exit_status && sweep->parsed()) {
        cl.command = Command::sweep;
        finish_transition_sweep(*sweep, parsed);
    }
    if (!parsed.exit_status && compare->parsed()) cl.command = Command::compare;
    if (!parsed.exit_status && transition->parsed()) cl.command = Command::transition;
    if (!parsed.exit_status && calibrate->parsed()) {
        cl.command = Command::calibrate;
        finish_calibrate(calibrate_texts, parsed);
    }
    return parsed;
}

sweep::SweepRequest sweep_request(const CommandLine& cl) {
    return {cl.sweep,          cl.dir,    cl.threads, cl.iterations, cl.tolerance,
            cl.max_iterations, cl.update, cl.quiet,   cl.assets};
}

namespace {

// olgui-sweep-mpi's options and texts into app, its values into cl.
void describe_mpi_sweep(CLI::App& app, CommandLine& cl) {
    // Both the parser and the manual page of olgui-sweep-mpi go through this function, which keeps
    // their options the same.
    app.name("olgui-sweep-mpi");
    app.description("Runs the scenarios of a sweep file under MPI: rank 0 hands out the "
                    "scenarios,\nthe other ranks run them, and rank 0 writes OUT/summary.csv.");
    app.set_version_flag("--version", version_text("olgui-sweep-mpi"));
    app.footer(sweep_footer);
    add_sweep_options(app, cl, false);
}

} // namespace

ParsedCommandLine parse_mpi_sweep_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    CLI::App app;
    describe_mpi_sweep(app, parsed.command_line);
    parsed.command_line.command = Command::sweep;
    parse_with(app, parsed, args, [] { return std::string("olgui-sweep-mpi"); });
    if (!parsed.exit_status) finish_transition_sweep(app, parsed);
    return parsed;
}

std::string mpi_sweep_man_page() {
    CLI::App app;
    CommandLine unused;
    describe_mpi_sweep(app, unused);
    return man_page(app, mpi_sweep_manual_text());
}

} // namespace olgui
