#include "sweep/scenario_dir.hpp"

#include "inputs/fingerprint.hpp"
#include "sweep/output_lock.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"
#include "toolbox/version.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

void write_if_changed(const fs::path& path, const std::string& text) {
    const FileText old = read_text_file(path.string());
    if (old.status == FileStatus::ok && old.text == text) return;
    try {
        replace_file(path.string(), text, false); // laid out again on a resume
    } catch (const FileWriteError& e) {
        throw InputError(e.what());
    }
}

} // namespace

std::string override_parameters(std::string_view base, const std::vector<std::string>& keys,
                                const std::vector<std::string>& values) {
    std::string text(base);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string prefix = keys[k] + "=";
        const std::string line = keys[k] + "=" + values[k];
        std::size_t pos = 0;
        bool replaced = false;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            if (text.compare(pos, prefix.size(), prefix) == 0) {
                // A CR before the line end stays, so the file keeps its style.
                const std::size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
                text.replace(pos, stop - pos, line);
                replaced = true;
                break;
            }
            pos = end + 1;
        }
        if (!replaced) {
            if (!text.empty() && text.back() != '\n') text += '\n';
            text += line + "\n";
        }
    }
    return text;
}

std::string scenario_name(std::size_t index, std::size_t count) {
    const int width = std::max<int>(4, static_cast<int>(std::to_string(count).size()));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zu", width, index);
    return buf;
}

namespace {

// An empty file, made only where none is; a symlink in its place is refused.
void write_marker(const fs::path& dir, const char* name) {
    const fs::path path = dir / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return;
    try {
        replace_file(path.string(), "This folder belongs to an olgui sweep.\n", false);
    } catch (const FileWriteError& e) {
        throw InputError(e.what());
    }
}

bool has_marker(const fs::path& dir, const char* name) {
    struct stat st {};
    return ::lstat((dir / name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder the sweep was making when it was stopped (or that a task beside
// it is making now): it holds nothing but temporary files of its marker and
// `also`, and so nothing of anyone else's. It gets its marker, and what
// writers that are gone left of it goes. Any other folder without the
// marker is left as it is, to be refused.
void finish_marking(const fs::path& dir, const char* marker, const char* also = nullptr) {
    if (has_marker(dir, marker)) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (temporary_writer(name, marker) == 0 && !(also && name == also)) return;
    }
    if (ec) return;
    remove_stale_temporaries((dir / marker).string());
    write_marker(dir, marker);
}

} // namespace

void claim_output_folder(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw InputError("cannot create " + out.string() + ": " + ec.message());
    // An empty folder, or one a sweep stopped before it had its marker.
    finish_marking(out, files::sweep_marker, lock_name);
    if (has_marker(out, files::sweep_marker)) return;
    for (const auto& e : fs::directory_iterator(out, ec)) {
        const std::string name = e.path().filename().string();
        if (name != lock_name && temporary_writer(name, files::sweep_marker) == 0)
            throw InputError(out.string() + " is not the folder of a sweep (it holds " + name +
                             " but no " + files::sweep_marker +
                             "); give an empty or new folder with -o");
    }
    throw InputError("cannot read " + out.string() + (ec ? ": " + ec.message() : std::string()));
}

std::string scenario_folder_problem(const fs::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "is a symbolic link, not a folder of the sweep";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (!has_marker(dir, files::scenario_marker))
        return std::string("is not a folder the sweep made (it has no ") + files::scenario_marker +
               "); move it away";
    return {};
}

void write_inputs(const Scenario& s, const std::string& profile) {
    struct stat st {};
    if (::lstat(s.dir.c_str(), &st) != 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directory(s.dir, ec);
        if (ec) throw InputError("cannot create " + s.dir.string() + ": " + ec.message());
    }
    // A sweep stopped between the folder and its marker left it empty, or
    // with the marker's temporary file; the folder is no symbolic link.
    if (::lstat(s.dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        finish_marking(s.dir, files::scenario_marker);
    const std::string problem = scenario_folder_problem(s.dir);
    if (!problem.empty()) throw InputError(s.dir.string() + " " + problem);
    // What a sweep or a run killed outright left half written.
    for (const char* name :
         {files::parameters, files::profile, files::status, files::results, files::report})
        remove_stale_temporaries((s.dir / name).string());
    write_if_changed(s.dir / files::parameters, s.parameters);
    write_if_changed(s.dir / files::profile, profile);
}

void write_status(const fs::path& dir, const Status& status) {
    nlohmann::ordered_json j = {{"fingerprint", status.fingerprint},
                                {"exit_status", status.exit_status},
                                {"message", status.message},
                                {"pid", status.pid},
                                {"options", status.options}};
    if (!status.document.empty()) j["document"] = status.document;
    replace_file((dir / files::status).string(), j.dump(2) + "\n");
}

bool read_status(const fs::path& dir, Status& status) {
    const FileText text = read_text_file((dir / files::status).string());
    if (text.status != FileStatus::ok) return false;
    const auto j = nlohmann::json::parse(text.text, nullptr, false);
    if (!j.is_object() || !j.contains("fingerprint") || !j["fingerprint"].is_string() ||
        !j.contains("exit_status") || !j["exit_status"].is_number_integer())
        return false;
    status.fingerprint = j["fingerprint"];
    status.exit_status = j["exit_status"];
    status.message = j.value("message", "");
    status.pid = j.value("pid", 0L);
    status.options = j.value("options", "");
    status.document = j.value("document", "");
    return true;
}

} // namespace olgui::sweep
