#include "app/output_folder.hpp"

#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <algorithm>
#include <filesystem>

namespace olgui {

namespace {

namespace fs = std::filesystem;

// One of the command's files, or a temporary file of one of them.
bool ours(const OutputFolder& out, const std::string& name) {
    for (const std::string& f : out.files)
        if (name == f || name.rfind("." + f + ".", 0) == 0) return true;
    return std::find(out.folders.begin(), out.folders.end(), name) != out.folders.end();
}

} // namespace

void check_output_folder(const OutputFolder& out) {
    std::error_code ec;
    if (out.path.empty()) throw InputError("-o: an empty path names no folder");
    if (!out.input.empty() && fs::exists(out.path, ec) && fs::equivalent(out.path, out.input, ec))
        throw InputError("-o " + out.path + " is the input folder, which a " + out.command +
                         " never writes: give it a folder of its own");
    if (!fs::exists(out.path, ec)) return;
    if (!fs::is_directory(out.path, ec)) throw InputError(out.path + " is not a folder");
    for (const fs::directory_entry& e : fs::directory_iterator(out.path, ec)) {
        const std::string name = e.path().filename().string();
        if (!ours(out, name))
            throw InputError(out.path + " holds " + name + ", which is no file of a " +
                             out.command + ": give the " + out.command + " a folder of its own");
    }
    if (ec) throw InputError("cannot read " + out.path + ": " + ec.message());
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
