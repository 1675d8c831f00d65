// The table of bad-input cases: each starts from the scenario-3 case, which
// runs in well under a second, spoils its inputs one way, and states the
// exit status, the lines on standard error and the files left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace olgui::bad_input {

namespace fs = std::filesystem;

using Prepare = std::function<void(const fs::path& dir)>;

// The two notices of a key missing from Parameter.txt.
std::vector<std::string> missing(const std::string& key);

// The notices of a Parameter.txt without any of the 16 keys but `except`.
std::vector<std::string> all_missing(const std::string& except = "");

// Lines of standard error that follow one another.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

void write(const fs::path& file, const std::string& contents);
std::string parameters(const fs::path& dir);

// Replaces the line of `key` in Parameter.txt by `line`; an empty `line`
// removes it.
Prepare set_line(const std::string& key, const std::string& line);
Prepare set_value(const std::string& key, const std::string& value);
Prepare both(Prepare first, Prepare second);
void no_change(const fs::path&);
Prepare file(const std::string& name, const std::string& contents);
Prepare no_file(const std::string& name);
Prepare directory(const std::string& name);
Prepare fifo(const std::string& name);
Prepare link(const std::string& name, const std::string& target);

// A sparse file of `bytes` zeros, written in no time.
Prepare sized(const std::string& name, std::uint64_t bytes);

// The n values of "1 2 3 ..." with `separator` between them.
std::string numbers(int n, const std::string& separator = " ");
std::string repeated(const std::string& value, int n);

// Every byte value in turn, NUL and line ends included.
std::string all_bytes(int rounds);

// Rewrites every line end of a file.
Prepare line_ends(const std::string& name, const std::string& end);
Prepare without_final_line_end(const std::string& name);

struct Case {
    std::string name;
    Prepare prepare;
    int status;
    std::vector<std::string> notices; // the first lines of standard error
    // Pieces of the one line after the notices, in order, the last one at
    // its end; none when no such line is expected.
    std::vector<std::string> message;
    // fa1a.txt: 0 when the run leaves none (or leaves an earlier one as it
    // was), else the iteration of the complete report it holds.
    int report = 0;
    bool same_results = false;          // the report of the scenario-3 case
    std::uint64_t address_space = 0;    // bytes, 0 for no limit
    std::vector<std::string> args = {}; // of the command line
};

// Names the case in gtest's messages.
void PrintTo(const Case& c, std::ostream* os);

// Runs one case; the tables are instantiated in the *_test.cpp files.
class InputFiles : public ::testing::TestWithParam<Case> {};

std::string name_of(const ::testing::TestParamInfo<Case>& info);

} // namespace olgui::bad_input
