// --latex FILE of compare and transition: a table a paper \input{}s,
// written once the command has its figures.
#pragma once

#include <string>

namespace olgui {

// Checked before any computation: FILE's folder exists, FILE is a regular
// file or none, and it is not in `folder` (a command's output folder,
// which holds its own files only; empty: none). Throws InputError.
void check_latex_file(const std::string& path, const std::string& folder = "");

// Replaces FILE in one step; throws FileWriteError.
void write_latex_file(const std::string& path, const std::string& table);

} // namespace olgui
