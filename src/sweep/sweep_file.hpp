// The sweep file: a base folder and lists of values for model keys, or a
// CSV table of them, expanded into the scenarios of a sweep.
#pragma once

#include "toolbox/input_error.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace olgui::sweep {

// The keys of Parameter.txt, in the order the run reads them.
const std::vector<std::string>& model_keys();

struct Sweep {
    std::filesystem::path base; // holds Parameter.txt and germanprod.txt
    std::vector<std::string> keys;
    // One entry per scenario, the values of `keys` as written.
    std::vector<std::vector<std::string>> scenarios;
};

// A sweep file as written, before the table is read and the lists expanded.
struct SweepText {
    std::string base;  // as written: relative to the sweep file
    std::string table; // empty: no table
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> lists; // one per key
};

// More scenarios than this is a typo in a list, not a sweep.
constexpr std::size_t max_scenarios = 1000000;

// `name` labels the messages: "sweep.txt:3: ...". Throws InputError.
SweepText parse_sweep_text(std::string_view text, const std::string& name);

// The Cartesian product, the first key varying slowest.
std::vector<std::vector<std::string>> expand(const std::vector<std::vector<std::string>>& lists);

// The CSV form: a header of keys, one scenario per row. Throws InputError.
Sweep parse_table_text(std::string_view text, const std::string& name);

// Reads the file, and its table if it names one. Throws InputError.
Sweep read_sweep_file(const std::filesystem::path& file);

// The whole file without a byte-order mark; a missing or unreadable one
// throws InputError naming it.
std::string read_input_file(const std::filesystem::path& file);

} // namespace olgui::sweep
