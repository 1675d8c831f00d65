#include "sweep/scenario_dir.hpp"
#include "toolbox/version.hpp"

#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"

#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits: tells changed inputs apart; nothing here is secret.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void add(std::string_view s) {
        for (const unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    // A length before each part keeps "ab"+"c" apart from "a"+"bc".
    void part(std::string_view s) {
        add(std::to_string(s.size()) + ":");
        add(s);
    }
};

void write_if_changed(const fs::path& path, const std::string& text) {
    const FileText old = read_text_file(path.string());
    if (old.status == FileStatus::ok && old.text == text) return;
    try {
        replace_file(path.string(), text);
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

std::string fingerprint(std::string_view parameters, std::string_view profile, int32_t iterations) {
    Fnv f;
    f.part(std::string("olgui ") + program_version + " " + source_revision);
    f.part(std::to_string(iterations));
    f.part(parameters);
    f.part(profile);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, f.h);
    return buf;
}

void write_inputs(const Scenario& s, const std::string& profile) {
    std::error_code ec;
    fs::create_directories(s.dir, ec);
    if (ec) throw InputError("cannot create " + s.dir.string() + ": " + ec.message());
    write_if_changed(s.dir / files::parameters, s.parameters);
    write_if_changed(s.dir / files::profile, profile);
}

void write_status(const fs::path& dir, const Status& status) {
    const nlohmann::ordered_json j = {{"fingerprint", status.fingerprint},
                                      {"exit_status", status.exit_status},
                                      {"message", status.message}};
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
    return true;
}

bool is_finished(const Scenario& s) {
    Status status;
    if (!read_status(s.dir, status)) return false;
    if (status.fingerprint != s.fingerprint || status.exit_status != 0) return false;
    const FileText text = read_text_file((s.dir / files::results).string());
    if (text.status != FileStatus::ok) return false;
    const auto j = nlohmann::json::parse(text.text, nullptr, false);
    return j.is_object() && j.contains("iteration") && j.contains("iterations") &&
           j["iteration"] == j["iterations"];
}

} // namespace olgui::sweep
