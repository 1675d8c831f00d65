#include "app/output_folder.hpp"

#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace olgui {

namespace {

namespace fs = std::filesystem;

// One of the command's files, or a temporary file of one of them.
bool ours(const OutputFolder& out, const std::string& name) {
    for (const std::string& f : out.files)
        if (name == f || name.rfind("." + f + ".", 0) == 0) return true;
    return std::find(out.folders.begin(), out.folders.end(), name) != out.folders.end();
}

bool is_file_of(const OutputFolder& out, const std::string& name) {
    return std::find(out.files.begin(), out.files.end(), name) != out.files.end();
}

// A symbolic link whose target does not exist: making the folder there
// would fail with "File exists".
void refuse_dangling(const fs::path& path, const std::string& shown) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || fs::exists(path, ec)) return;
    throw InputError("-o " + shown + ": " + path.string() + " is a symbolic link to " +
                     fs::read_symlink(path, ec).string() +
                     ", which does not exist: make that folder, or give another");
}

// Whether this process may make files in `dir`, asked without making one
// (a read-only file system answers too), so that a folder that cannot be
// written is found before anything is computed.
void check_writable(const fs::path& dir, const std::string& what) {
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw InputError(what + ": cannot write into " + dir.string() + " (" +
                         std::strerror(errno) + ")");
}

} // namespace

void check_output_folder(const OutputFolder& out) {
    std::error_code ec;
    if (out.path.empty()) throw InputError("-o: an empty path names no folder");
    if (!out.input.empty() && fs::exists(out.path, ec) && fs::equivalent(out.path, out.input, ec))
        throw InputError("-o " + out.path + " is the input folder, which a " + out.command +
                         " never writes: give it a folder of its own");
    if (!fs::exists(out.path, ec)) {
        // It is made once the command has something to write: its nearest
        // existing parent must be a folder that can be written.
        refuse_dangling(out.path, out.path);
        fs::path parent = fs::path(out.path).parent_path();
        while (!parent.empty() && !fs::exists(parent, ec)) {
            refuse_dangling(parent, out.path);
            parent = parent.parent_path();
        }
        const fs::path at = parent.empty() ? fs::path(".") : parent;
        if (!fs::is_directory(at, ec))
            throw InputError("cannot make " + out.path + ": " + at.string() + " is not a folder");
        check_writable(at, "cannot make " + out.path);
        return;
    }
    if (!fs::is_directory(out.path, ec)) throw InputError(out.path + " is not a folder");
    bool signed_by_command = false;
    std::string unsigned_file;
    for (const fs::directory_entry& e : fs::directory_iterator(out.path, ec)) {
        const std::string name = e.path().filename().string();
        if (!ours(out, name))
            throw InputError(out.path + " holds " + name + ", which is no file of a " +
                             out.command + ": give the " + out.command + " a folder of its own");
        if (!is_file_of(out, name)) continue;
        std::error_code type;
        if (e.is_directory(type))
            throw InputError(e.path().string() + " is a folder, not a file of a " + out.command +
                             ": remove it, or give the " + out.command + " another folder");
        if (name == out.signature)
            signed_by_command = true;
        else if (unsigned_file.empty())
            unsigned_file = name;
    }
    if (ec) throw InputError("cannot read " + out.path + ": " + ec.message());
    if (!out.signature.empty() && !signed_by_command && !unsigned_file.empty())
        throw InputError(out.path + " holds " + unsigned_file + " but no " + out.signature +
                         ": no " + out.command +
                         " wrote it (a scenario's folder has such files "
                         "too); give the " +
                         out.command + " a folder of its own");
    check_writable(out.path, "-o " + out.path);
}

void make_output_folder(const OutputFolder& out) {
    std::error_code ec;
    // A folder made here holds nothing, and can be written.
    if (!fs::exists(out.path, ec)) {
        fs::create_directories(out.path, ec);
        if (ec) throw InputError("cannot make " + out.path + ": " + ec.message());
        return;
    }
    for (const std::string& f : out.files) {
        const std::string path = (fs::path(out.path) / f).string();
        remove_stale_temporaries(path);
        check_writable_beside(path);
    }
}

} // namespace olgui
