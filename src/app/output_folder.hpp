// The folder a command writes its files into (-o OUT of olgui transition
// and olgui calibrate): it holds that command's files and nothing else, so
// that a wrong path never takes anyone's files with it. Checked before
// the command computes anything.
#pragma once

#include <string>
#include <vector>

namespace olgui {

struct OutputFolder {
    std::string path;
    std::string command;                   // "transition", "calibration": as the messages name it
    std::vector<std::string> files;        // what the command writes there
    std::vector<std::string> folders = {}; // folders of its own there ("figures")
    // The folder the command reads its inputs from, which it never writes;
    // empty: none to refuse.
    std::string input = {};
};

// Throws InputError for an empty path, the input folder, a path that is no
// folder, and a folder that holds anything but the command's files, their
// temporary files and its folders.
void check_output_folder(const OutputFolder& out);

// Makes the folder; in one that was there, removes what writers that are
// gone left of the files and checks that they can be written. InputError
// when it cannot.
void make_output_folder(const OutputFolder& out);

} // namespace olgui
