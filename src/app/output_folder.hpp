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
    // The file of `files` that only this command writes; a folder holding
    // others of the files without it is refused, since their names are
    // also those of a scenario's folder (Parameter.txt beside its report).
    // Empty: the names are the command's own.
    std::string signature = {};
};

// Throws InputError for an empty path, the input folder, a path that is no
// folder or a symbolic link to nothing, a folder that holds anything but
// the command's files, their temporary files and its folders, a file of
// the command's that is a folder, a folder of the files without its
// signature, and a folder that cannot be written or made (for a new one,
// where its nearest existing parent cannot be written). Makes nothing.
void check_output_folder(const OutputFolder& out);

// Makes the folder; in one that was there, removes what writers that are
// gone left of the files and checks that they can be written. InputError
// when it cannot.
void make_output_folder(const OutputFolder& out);

} // namespace olgui
