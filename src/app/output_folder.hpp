// The folder a command writes its files into (-o OUT of olgui transition
// and olgui calibrate): it holds that command's files and nothing else, so
// that a wrong path never takes anyone's files with it; it belongs to one
// command at a time; and what it holds at any moment is one set of files a
// reader can tell apart from a mixture of two.
//
// A command checks OUT with check_output_folder before it reads its inputs
// (nothing is made yet), claims it with an OutputClaim once they are
// accepted and before it computes anything, and writes every set of its
// files through the claim: the files before the document, the document
// last, naming the digest of each file before it, so that a set cut short
// by SIGKILL or a full disk shows as a document whose files are not its
// own.
#pragma once

#include "toolbox/file_lock.hpp"

#include <filesystem>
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
    // others of the files without it, or without the lock of a claim (left
    // by a command stopped before its first document), is refused, since
    // their names are also those of a scenario's folder (Parameter.txt
    // beside its report). Empty: the names are the command's own.
    std::string signature = {};
};

// The lock file in OUT, which an OutputClaim holds.
constexpr const char* output_lock_name = ".olgui-output.lock";

// Throws InputError for an empty path, the input folder, a path that is no
// folder (a symbolic link to nothing among them), a folder that holds
// anything but the command's files, their temporary files, its folders and
// its lock, one of the command's files there that is not a regular file,
// a folder of the files without the signature, and a folder that this
// process cannot write, or for a missing one, whose nearest existing
// parent is no folder or cannot be written. Makes nothing.
void check_output_folder(const OutputFolder& out);

// One file of a set, as it is to be written.
struct OutputFile {
    std::string name; // in OUT
    std::string text;
};

// OUT, held by this command for the object's life: made with its parents
// when missing, locked against any other command that claims it (the lock
// is released by the end of the process, however it ends), checked again
// under the lock, cleared of what writers that are gone left there, and
// found writable.
class OutputClaim {
  public:
    // Throws InputError when the folder cannot be made, is held by another
    // process (named in the message) or no longer passes the check;
    // FileWriteError when it cannot be written.
    explicit OutputClaim(const OutputFolder& out);

    // Replaces the files of `set` in OUT, each in one step and in the
    // order given, with SIGINT, SIGTERM and SIGHUP held from the first to
    // the last (where handle_run_signals is in place): a stop by them
    // ends the command after the whole set. Put the document last, with
    // the digests (digest_of) of the files before it. Throws
    // FileWriteError.
    void write(const std::vector<OutputFile>& set) const;

    std::filesystem::path file(const std::string& name) const;

  private:
    OutputFolder out_;
    bool made_ = false; // the folder was made here
    FileLock lock_;
};

} // namespace olgui
