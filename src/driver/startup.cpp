/*
 * Turns the parameter and profile files into a model ready to iterate. The two readers fill the
 * ModelState, and start_up comes after them because it works from m.raw_profile. Input that cannot
 * be used leaves as an InputError, while doubtful input is written to `notices` and counted in the
 * return value, so stopping on a warning is left to the caller.
 */
#include "driver/startup.hpp"

#include "driver/calibration.hpp"
#include "driver/parameter_fields.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/parameter_checks.hpp"
#include "toolbox/text_file.hpp"
#include "toolbox/utilities.hpp"

#include <filesystem>

namespace olgui {

namespace {

// Strict changes only the prefix; nothing is thrown here.
void warn(std::ostream& out, bool strict, const std::string& message) {
    out << (strict ? "olgui: " : "olgui: warning: ") << message << '\n';
}

[[noreturn]] void no_parameter_file(const std::string& file) {
    namespace fs = std::filesystem;
    // With the error code, a failed lookup does not throw its own exception, and the caller still
    // gets the InputError below.
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    throw InputError("no " + path.filename().string() + " in " + path.parent_path().string() +
                     ": run olgui in the scenario's folder, or name the folder with -C DIR");
}

} // namespace

int read_parameters(ModelState& m, const ParameterRequest& request, std::ostream& notices,
                    std::string* bytes) {
    FileText file = read_text_file(request.file);
    if (file.status == FileStatus::unreadable) throw InputError(read_problem(file, request.file));
    // The reader sees the text without a byte-order mark, and the slips
    // are counted by the same lines.
    const std::string_view text = without_bom(file.text);
    m.parameters_read =
        read_parameter_set(text, request.file, request.overrides, notices, request.after_key);
    const ParameterSet& set = m.parameters_read;
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const ParameterField& f = parameter_fields[i];
        // A key that was not read leaves the model's field as it was.
        if (set.keys[i].source == ValueSource::not_read) continue;
        if (f.integer)
            m.*f.integer = static_cast<int32_t>(set.keys[i].value);
        else
            m.*f.real = set.keys[i].value;
    }
    int count = 0;
    for (const KeyValue& kv : set.keys) count += kv.source == ValueSource::default_value;
    // Tested only now, so that the notices of the missing keys are already written.
    if (file.status == FileStatus::missing) no_parameter_file(request.file);
    std::vector<std::string> warnings = line_slips(text, set);
    for (std::string& w : value_warnings(set)) warnings.push_back(std::move(w));
    for (const std::string& w : warnings) warn(notices, request.strict, w);
    count += static_cast<int>(warnings.size());
    // Comes after the warnings, so they are written even when a value ends the run.
    if (const std::string error = value_error(set); !error.empty()) throw InputError(error);
    // Moved last because `text` is a view into this string; the bytes keep any byte-order mark.
    if (bytes) *bytes = std::move(file.text);
    return count;
}

void read_parameters(ModelState& m, const std::string& file, std::ostream& notices) {
    ParameterRequest request;
    request.file = file;
    read_parameters(m, request, notices);
}

int read_profile_file(ModelState& m, const std::string& file, bool strict, std::ostream& notices,
                      std::string* bytes) {
    std::string warning;
    m.raw_profile = read_profile(file, &warning, bytes);
    if (warning.empty()) return 0;
    warn(notices, strict, warning);
    return 1;
}

void start_up(ModelState& m, const std::string& profile_file) {
    // The literal is single precision, so the double holds the float nearest to -1e30.
    m.neginf = double(-1.0e30f);
    m.damp = 0.5;
    m.outfile = "fa1a.txt";
    m.allocate();
    set_profile(m, m.raw_profile, profile_file);
    set_states(m);
    set_initial_guesses(m);
    m.time0 = SECNDS(0.0f);
    build_grids(m);
    set_start_values(m);
}

} // namespace olgui
