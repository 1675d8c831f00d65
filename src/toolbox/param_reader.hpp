// Named values from a key=value text file. Each call scans the file from
// the top for the first line that starts with the key and "=" in column 1
// (case-sensitive) and converts one free-format item after the "=".
//
// A missing key sets the default (-1.0, -1, all blanks) and writes two
// notices; a missing file reads as empty. A file that is there but cannot
// be opened leaves the variable as it was, with one notice. Each notice is
// one line "Error: <text>" on `notices`. A value that starts with a comma
// or a slash leaves the variable unchanged. An empty or unconvertible value
// throws InputError. The file is only ever read.
//
// The overloads on a ParameterText look the key up in a copy of the file
// read once, so that keys read one after another all come from one
// version of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace olgui {

// A parameter file as read once: its name for the messages, and its
// contents. An unreadable file behaves as one that cannot be opened.
struct ParameterText {
    std::string file;
    std::string text;
    bool readable = true;
};

// The first line of `text` that starts with the key and "=": its number
// from 1 and everything after the "=" (blank padded to the line buffer).
struct KeyLine {
    int line = 0;
    std::string value;
};
std::optional<KeyLine> find_key_line(std::string_view key, std::string_view text);

void GETD(std::string_view key, const ParameterText& in, double& var, std::ostream& notices);
void GETI(std::string_view key, const ParameterText& in, int32_t& var, std::ostream& notices);
void GETC(std::string_view key, const ParameterText& in, std::string& var, std::ostream& notices);

// The same, reading the file anew on each call.
void GETD(std::string_view key, const std::string& file, double& var, std::ostream& notices);
void GETI(std::string_view key, const std::string& file, int32_t& var, std::ostream& notices);
// var keeps its length: the item is cut or blank-padded to it. The item
// may be enclosed in apostrophes or quotation marks to hold blanks.
void GETC(std::string_view key, const std::string& file, std::string& var, std::ostream& notices);

} // namespace olgui
