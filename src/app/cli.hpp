// The command line: what the user asked for, parsed without running anything.
#pragma once

#include "solve/free_keys.hpp"
#include "sweep/sweep_options.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olgui {

// What the program does once the options are read. A subcommand adds its
// own value here and its own options struct below.
enum class Command { run, sweep, compare, transition, calibrate };

// olgui compare BASE REFORM: two results documents side by side.
struct CompareOptions {
    std::string base, reform; // a results document, or a folder holding results.json
    bool csv = false;
    bool json = false;
    bool refine = false; // solve both again at twice nk and nl
    int32_t threads = 0; // of those solves; 0: all cores, or OMP_NUM_THREADS
    std::string latex;   // --latex FILE: the table as LaTeX; empty: none
};

// olgui transition BASE REFORM: the path from one steady state to another
// after a reform, and the welfare of every cohort on the way.
struct TransitionCommandOptions {
    std::string base, reform;       // scenario folders
    std::string out = "transition"; // the folder of the documents
    int32_t periods = 200;
    int32_t from = 1;
    double tolerance = 1e-6;
    int32_t max_iterations = 500;
    std::string update;          // empty: by the saving choice (path_update_named)
    std::string assets = "grid"; // the saving choice of both steady states and the path
    std::string base_start;      // --base-start: BASE's first guesses from a results document
    bool compensate = false;     // --compensate: the compensated path after the transition
    std::string latex;           // --latex FILE: the cohorts' gains as LaTeX; empty: none
};

// olgui calibrate: the values of free keys at which targets are met.
struct CalibrateOptions {
    std::vector<FreeKey> free;   // --free KEY=LO:HI, in the order given
    std::vector<Target> targets; // --target NAME=VALUE, in the order given
    std::string out;             // empty: DIR/calibrated
    double target_tolerance = 1e-5;
    int32_t max_evaluations = 40;
    bool cold = false;           // every evaluation from the built-in start values
    std::string assets = "grid"; // the saving choice of every steady state
};

struct CommandLine {
    Command command = Command::run;
    std::string dir;       // -C: run as if started there; empty stays put
    int32_t threads = 0;   // 0: all cores, or as many as OMP_NUM_THREADS says
    bool quiet = false;    // no progress lines
    bool progress = false; // a status line instead of the progress lines
    int32_t iterations = 20;
    std::optional<double> tolerance; // --tol: until the gap is below it
    int32_t max_iterations = 500;    // with --tol
    std::string update = "damped";   // or "anderson"
    std::string assets = "grid";     // or "continuous": the households' saving choice
    bool check_unique = false;       // with --tol: solve again from other starts
    std::string json_file;           // empty: no results document
    std::string start_file;          // --start: the first guesses from a results document
    std::vector<std::string> set;    // --set KEY=VALUE, in the order given
    bool strict = false;             // a notice or warning about the inputs ends the run
    std::vector<std::string> args;   // as given, for the results document
    sweep::SweepOptions sweep;
    CompareOptions compare;
    TransitionCommandOptions transition;
    CalibrateOptions calibrate;
};

// The sweep that a parsed `olgui sweep` (or olgui-sweep-mpi) asks for.
sweep::SweepRequest sweep_request(const CommandLine& cl);

struct ParsedCommandLine {
    // Set when the program ends without running: 0 after --help or
    // --version, 2 after a usage error.
    std::optional<int> exit_status;
    std::string output; // for standard output (help, version)
    std::string error;  // one line for standard error, without its newline
    CommandLine command_line;
};

// args are the arguments after the program name.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

// The command line of olgui-sweep-mpi: that of olgui sweep without the
// local pool, Slurm and task options.
ParsedCommandLine parse_mpi_sweep_command_line(const std::vector<std::string>& args);

// olgui-sweep-mpi's manual page, from the same option table; the program
// prints it for --man, given alone, before it starts MPI.
std::string mpi_sweep_man_page();

} // namespace olgui
