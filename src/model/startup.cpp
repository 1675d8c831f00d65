#include "model/startup.hpp"

#include "inputs/parameter_checks.hpp"
#include "inputs/profile_reader.hpp"
#include "model/parameter_fields.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/text_file.hpp"

#include <filesystem>

namespace olgui {

void warn(std::ostream& out, bool strict, const std::string& message) {
    out << (strict ? "olgui: " : "olgui: warning: ") << message << '\n';
}

namespace {

[[noreturn]] void no_parameter_file(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    throw InputError("no " + path.filename().string() + " in " + path.parent_path().string() +
                     ": run olgui in the scenario's folder, or name the folder with -C DIR");
}

} // namespace

int read_parameters(Parameters& p, ParameterSet& read, const ParameterRequest& request,
                    std::ostream& notices, std::string* bytes) {
    FileText file = read_text_file(request.file);
    if (file.status == FileStatus::unreadable) throw InputError(read_problem(file, request.file));
    // The reader sees the text without a byte-order mark, and the slips
    // are counted by the same lines.
    const std::string_view text = without_bom(file.text);
    read = read_parameter_set(text, request.file, request.overrides, notices, request.after_key);
    const ParameterSet& set = read;
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const ParameterField& f = parameter_fields[i];
        if (set.keys[i].source == ValueSource::not_read) continue;
        if (f.integer)
            p.*f.integer = static_cast<int32_t>(set.keys[i].value);
        else
            p.*f.real = set.keys[i].value;
    }
    int count = 0;
    for (const KeyValue& kv : set.keys) count += kv.source == ValueSource::default_value;
    if (file.status == FileStatus::missing) no_parameter_file(request.file);
    std::vector<std::string> warnings = line_slips(text, set);
    for (std::string& w : value_warnings(set)) warnings.push_back(std::move(w));
    for (const std::string& w : warnings) warn(notices, request.strict, w);
    count += static_cast<int>(warnings.size());
    if (const std::string error = value_error(set); !error.empty()) throw InputError(error);
    if (bytes) *bytes = std::move(file.text);
    return count;
}

int read_profile_file(std::array<float, nw>& raw, const std::string& file, bool strict,
                      std::ostream& notices, std::string* bytes) {
    std::string warning;
    raw = read_profile(file, &warning, bytes);
    if (warning.empty()) return 0;
    warn(notices, strict, warning);
    return 1;
}

} // namespace olgui
