/*
 * Moves the process into the folder named by -C, and turns names relative to that folder back into
 * ones valid from the starting point.
 */
#include "app/command_folder.hpp"

#include "toolbox/input_error.hpp"

#include <filesystem>
#include <system_error>

namespace olgui {

namespace fs = std::filesystem;

void enter_command_folder(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::current_path(dir, ec);
    if (ec) throw InputError("cannot run in " + dir + ": " + ec.message());
}

std::string as_named_from_start(const std::string& dir, const std::string& name) {
    const fs::path p(name);
    // With dir run/a, out.json becomes run/a/out.json; an absolute name stays as given.
    return p.is_relative() && !dir.empty() ? (fs::path(dir) / p).string() : name;
}

} // namespace olgui
