/*
 * Vets the path of a LaTeX table before the long work starts, and writes the table at the end.
 */
#include "app/latex_file.hpp"

#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"

#include <filesystem>
#include <system_error>

namespace olgui {

namespace fs = std::filesystem;

void check_latex_file(const std::string& path, const std::string& folder) {
    const fs::path p(path);
    // A bare name such as table.tex has no parent path, so the working directory is tested.
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(parent, ec))
        throw InputError("--latex " + path + ": no directory " + parent.string());
    const fs::file_status st = fs::status(p, ec);
    // A missing file passes; a directory or a device does not.
    if (fs::exists(st) && !fs::is_regular_file(st))
        throw InputError("--latex " + path + ": is not a file the table may replace");
    // Resolving both sides makes out and ./sub/../out compare equal, and a folder not yet created
    // is accepted.
    if (!folder.empty() && fs::weakly_canonical(parent, ec) == fs::weakly_canonical(folder, ec))
        throw InputError("--latex " + path + ": is in " + folder +
                         ", which holds the command's own files; name a file outside it");
}

void write_latex_file(const std::string& path, const std::string& table) {
    replace_file(path, table);
}

} // namespace olgui
