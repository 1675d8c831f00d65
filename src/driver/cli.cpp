/*
 * Turns the arguments into a CommandLine, or into an exit status with the text to print.
 * add_run_options binds each option to a field of the result, so CLI11 writes the values there
 * while it parses, and parse errors come back as data in ParsedCommandLine instead of as
 * exceptions.
 */
#include "driver/cli.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace olgui {

namespace {

constexpr const char* description =
    "olgui computes the stationary equilibrium of an overlapping-generations economy from\n"
    "Parameter.txt and germanprod.txt in its working directory and rewrites the report\n"
    "fa1a.txt after every iteration.";

constexpr const char* footer = "Exit status: 0 all iterations done, 1 the run stopped, "
                               "2 bad input or usage.";

// A whole number of at least 1, with a message that says so. The empty
// description keeps the help to "N".
const CLI::Validator at_least_one(
    [](const std::string& text) -> std::string {
        int32_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // "12x" leaves ptr before end, "2147483648" sets ec as out of range, and "0" parses but is
        // below 1; an empty text sets ec too.
        if (ec != std::errc() || ptr != end || value < 1)
            return "'" + text + "' is not a whole number from 1 to 2147483647";
        // CLI11 takes an empty string as acceptance and anything else as the error message.
        return {};
    },
    "");

// The options of a model run, for every command that runs the model.
void add_run_options(CLI::App& app, CommandLine& cl) {
    app.add_option("-C,--dir", cl.dir, "Run as if started in DIR")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    app.add_option("--threads", cl.threads,
                   "Worker threads, at least 1 (default: all cores, or OMP_NUM_THREADS)")
        ->type_name("N")
        ->check(at_least_one);
    // Kept in a variable because --progress names it in excludes, which makes giving both a usage
    // error.
    CLI::Option* quiet = app.add_flag("--quiet", cl.quiet, "Print no progress lines");
    app.add_flag("--progress", cl.progress,
                 "Show one status line on the terminal instead of the progress lines")
        ->excludes(quiet);
    // capture_default_str copies the present value of cl.iterations into the help, so the field
    // must hold its default before this call.
    app.add_option("--iterations", cl.iterations,
                   "Outer iterations, at least 1, and the length of the convergence record")
        ->type_name("N")
        ->capture_default_str()
        ->check(at_least_one);
    app.add_option("--json", cl.json_file,
                   "Write the results as JSON to FILE after every iteration")
        ->type_name("FILE");
}

} // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    CLI::App app{description, "olgui"};
    app.set_version_flag("--version", "olgui " OLGUI_VERSION);
    app.footer(footer);
    add_run_options(app, parsed.command_line);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Success, thrown for --help and --version, derives from ParseError in CLI11, so its handler
    // must come first or a request for help would end as a usage error.
    try {
        app.parse(reversed);
    } catch (const CLI::Success& e) {
        std::ostringstream out, err;
        parsed.exit_status = app.exit(e, out, err);
        parsed.output = out.str();
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        // Line breaks become spaces, so that the error stays on one line.
        std::replace(message.begin(), message.end(), '\n', ' ');
        parsed.exit_status = 2;
        parsed.error = "olgui: " + message + " (see olgui --help)";
    }
    return parsed;
}

} // namespace olgui
