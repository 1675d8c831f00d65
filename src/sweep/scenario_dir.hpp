// The folders of a sweep's scenarios: their inputs, what identifies them,
// and whether a folder already holds the finished run of those inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace olgui::sweep {

// The base Parameter.txt with, for each key, the line the reader would
// find (the first that starts with "key=") replaced by "key=value"; a key
// the base lacks is appended. All other lines stay as they are.
std::string override_parameters(std::string_view base, const std::vector<std::string>& keys,
                                const std::vector<std::string>& values);

// "0001" for index 1: at least four digits, as many as the count needs,
// so that the folders sort in the order of the scenarios.
std::string scenario_name(std::size_t index, std::size_t count);

struct Scenario {
    std::size_t index = 0; // from 1
    std::string name;
    std::filesystem::path dir;
    std::string parameters; // the text of its Parameter.txt
    std::string fingerprint;
    std::string options; // the run's options that the fingerprint holds, as run_arguments_text
    // In a sweep of transitions, the folder of the base's steady state that
    // the transition of this folder starts from; empty: a steady state.
    std::filesystem::path transition_base = {};
    // Why the transition of this folder is refused before it runs (its
    // economy is not the base's); empty when it may run.
    std::string refused = {};
};

// The files a scenario's run reads and leaves in its folder.
namespace files {
constexpr const char* parameters = "Parameter.txt";
constexpr const char* profile = "germanprod.txt";
constexpr const char* results = "results.json";
constexpr const char* report = "fa1a.txt";
constexpr const char* errors = "stderr.txt";
constexpr const char* status = "status.json";
// In a sweep of transitions: the transition's folder in a scenario's, its
// documents, and the base's folder in the output folder.
constexpr const char* transition = "transition";
constexpr const char* transition_document = "transition.json";
constexpr const char* paths = "paths.csv";
constexpr const char* base = "base";
// Marks a folder the sweep made: the output folder, and each scenario's.
constexpr const char* sweep_marker = ".olgui-sweep";
constexpr const char* scenario_marker = ".olgui-scenario";
} // namespace files

// Makes `out` the output folder of a sweep: creates it with its marker, or
// checks that it has the marker; an empty folder gets one. A folder that
// holds other things (a user's run, a home folder) is refused, so that the
// sweep writes nothing into it. Throws InputError.
void claim_output_folder(const std::filesystem::path& out);

// Why the sweep may not write into `dir`, or empty when it may: it must be
// a real directory, not a symlink, with the marker the sweep left in it.
std::string scenario_folder_problem(const std::filesystem::path& dir);

// Writes the two inputs into the scenario's folder, creating it with its
// marker; files that already hold the same text are left alone. A folder
// the sweep did not make is refused. Throws InputError.
void write_inputs(const Scenario& s, const std::string& profile);

// What a run recorded beside its results: while it runs, exit status -1
// and its process id; at its end, how it ended. `options` are those it
// was started with ("--iterations 20"); empty in the status of an older
// sweep, which did not record them.
struct Status {
    std::string fingerprint;
    int exit_status = -1;
    std::string message;
    long pid = 0;
    std::string options = {};
    // Of a transition that ended: the digest of the document it left, which
    // names no fingerprint of its own; empty otherwise.
    std::string document = {};
};

void write_status(const std::filesystem::path& dir, const Status& status);
// False when the folder holds no readable status.
bool read_status(const std::filesystem::path& dir, Status& status);

} // namespace olgui::sweep
