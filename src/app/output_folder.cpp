#include "app/output_folder.hpp"

#include "app/run_signals.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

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
    return name == output_lock_name ||
           std::find(out.folders.begin(), out.folders.end(), name) != out.folders.end();
}

// The folder made when it is missing (`made` says so), and its lock file.
fs::path made_folder(const OutputFolder& out, bool& made) {
    std::error_code ec;
    made = !fs::exists(out.path, ec);
    if (made) {
        fs::create_directories(out.path, ec);
        if (ec) throw InputError("cannot make " + out.path + ": " + ec.message());
    }
    return fs::path(out.path) / output_lock_name;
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

// A folder that does not exist yet: its nearest existing parent, where it
// will be made, must be a folder that can be written.
void check_can_make(const OutputFolder& out) {
    std::error_code ec;
    fs::path parent = fs::path(out.path).parent_path();
    while (!parent.empty() && !fs::exists(parent, ec)) {
        refuse_dangling(parent, out.path);
        parent = parent.parent_path();
    }
    const fs::path at = parent.empty() ? fs::path(".") : parent;
    if (!fs::is_directory(at, ec))
        throw InputError("cannot make " + out.path + ": " + at.string() + " is not a folder");
    check_writable(at, "cannot make " + out.path);
}

// Released however the set's writing ends.
struct HeldSignals {
    HeldSignals() { hold_run_signals(); }
    ~HeldSignals() { release_run_signals(); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

} // namespace

void check_output_folder(const OutputFolder& out) {
    std::error_code ec;
    if (out.path.empty()) throw InputError("-o: an empty path names no folder");
    const fs::file_status link = fs::symlink_status(out.path, ec);
    if (fs::is_symlink(link) && !fs::exists(out.path, ec))
        throw InputError("-o " + out.path + ": a symbolic link to " +
                         fs::read_symlink(out.path, ec).string() +
                         ", which does not exist: give the folder itself");
    if (!out.input.empty() && fs::exists(out.path, ec) && fs::equivalent(out.path, out.input, ec))
        throw InputError("-o " + out.path + " is the input folder, which a " + out.command +
                         " never writes: give it a folder of its own");
    if (!fs::exists(out.path, ec)) return check_can_make(out);
    if (!fs::is_directory(out.path, ec)) throw InputError(out.path + " is not a folder");
    bool signed_by_command = false;
    std::string unsigned_file;
    for (const fs::directory_entry& e : fs::directory_iterator(out.path, ec)) {
        const std::string name = e.path().filename().string();
        if (!ours(out, name))
            throw InputError(out.path + " holds " + name + ", which is no file of a " +
                             out.command + ": give the " + out.command + " a folder of its own");
        // The lock shows a command of ours claimed the folder, which one
        // stopped before it wrote its first document leaves.
        if (name == out.signature || name == output_lock_name)
            signed_by_command = true;
        else if (std::find(out.files.begin(), out.files.end(), name) == out.files.end())
            continue;
        else if (unsigned_file.empty())
            unsigned_file = name;
    }
    if (ec) throw InputError("cannot read " + out.path + ": " + ec.message());
    if (!out.signature.empty() && !signed_by_command && !unsigned_file.empty())
        throw InputError(out.path + " holds " + unsigned_file + " but no " + out.signature +
                         ": no " + out.command +
                         " wrote it (a scenario's folder has such files too); give the " +
                         out.command + " a folder of its own");
    // Found now rather than when the first set is written.
    for (const std::string& f : out.files) {
        const fs::path p = fs::path(out.path) / f;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (fs::exists(st) && !fs::is_regular_file(st))
            throw InputError(p.string() + " is " + file_kind(st.type()) + ", not a file the " +
                             out.command + " may replace");
    }
    check_writable(out.path, "-o " + out.path);
}

OutputClaim::OutputClaim(const OutputFolder& out)
    : out_(out), lock_(made_folder(out, made_), true, [&](const LockHolder& holder) {
          return out.path + " is in use by another " + out.command + holder_text(holder) +
                 "; wait for it to end or give another folder with -o";
      }) {
    check_output_folder(out_);
    // A folder made here holds nothing, and can be written.
    if (made_) return;
    for (const std::string& f : out_.files) {
        const std::string path = file(f).string();
        remove_stale_temporaries(path);
        check_writable_beside(path);
    }
}

void OutputClaim::write(const std::vector<OutputFile>& set) const {
    const HeldSignals held;
    for (const OutputFile& f : set) replace_file(file(f.name).string(), f.text);
}

fs::path OutputClaim::file(const std::string& name) const {
    return fs::path(out_.path) / name;
}

} // namespace olgui
