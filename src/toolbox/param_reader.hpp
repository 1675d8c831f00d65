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
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace olgui {

void GETD(std::string_view key, const std::string& file, double& var, std::ostream& notices);
void GETI(std::string_view key, const std::string& file, int32_t& var, std::ostream& notices);
// var keeps its length: the item is cut or blank-padded to it. The item
// may be enclosed in apostrophes or quotation marks to hold blanks.
void GETC(std::string_view key, const std::string& file, std::string& var, std::ostream& notices);

} // namespace olgui
