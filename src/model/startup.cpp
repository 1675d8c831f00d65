/*
 * Turns the parameter text and the age profile into an economy's inputs, from files, from texts in
 * memory or by changing keys of inputs already read. All these ways go through one parse, which
 * fills the parameters, writes its warnings and returns a count of problems. The callers that
 * build a whole economy add the profile's warning to that count and only then let a strict run
 * fail, so that every problem is printed first. They also keep the texts, since a later change of
 * a key parses the parameter text afresh.
 */
#include "model/startup.hpp"

#include "inputs/parameter_checks.hpp"
#include "inputs/profile_reader.hpp"
#include "model/parameter_fields.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/text_file.hpp"

#include <filesystem>
#include <utility>

namespace olgui {

// A strict run drops the word "warning", since the same message then counts towards ending it.
void warn(std::ostream& out, bool strict, const std::string& message) {
    out << (strict ? "olgui: " : "olgui: warning: ") << message << '\n';
}

namespace {

[[noreturn]] void no_parameter_file(const std::string& file) {
    namespace fs = std::filesystem;
    // With an error code, a path that cannot be made absolute comes back empty instead of
    // throwing, so the InputError below is still the one raised.
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec);
    throw InputError("no " + path.filename().string() + " in " + path.parent_path().string() +
                     ": run olgui in the scenario's folder, or name the folder with -C DIR");
}

// The keys from `bytes`, the text of request.parameter_file, into `p` and
// `read`; `missing` when there was no file. Returns the notices and
// warnings.
int parameters_from_text(Parameters& p, ParameterSet& read, std::string_view bytes, bool missing,
                         const InputRequest& request, const std::vector<Override>& overrides,
                         std::ostream& notices) {
    // The reader sees the text without a byte-order mark, and the slips
    // are counted by the same lines.
    const std::string_view text = without_bom(bytes);
    read = read_parameter_set(text, request.parameter_file, overrides, notices, request.after_key);
    const ParameterSet& set = read;
    // The index i means the same key in both tables, which parameter_fields.hpp asserts at compile
    // time. A key that was not read leaves its field alone, so `p` should come in fresh.
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const ParameterField& f = parameter_fields[i];
        if (set.keys[i].source == ValueSource::not_read) continue;
        if (f.integer)
            p.*f.integer = static_cast<int32_t>(set.keys[i].value);
        else
            p.*f.real = set.keys[i].value;
    }
    // A key left to its default counts as a problem too: two defaults and one slip return 3, and a
    // strict run fails on defaults alone.
    int count = 0;
    for (const KeyValue& kv : set.keys) count += kv.source == ValueSource::default_value;
    // Raised only after the keys were read, so that their notices come out before the run ends for
    // want of a file.
    if (missing) no_parameter_file(request.parameter_file);
    std::vector<std::string> warnings = line_slips(text, set);
    for (std::string& w : value_warnings(set)) warnings.push_back(std::move(w));
    for (const std::string& w : warnings) warn(notices, request.strict, w);
    count += static_cast<int>(warnings.size());
    // An invalid value ends the run whether strict or not, but after the warnings, which may
    // explain it.
    if (const std::string error = value_error(set); !error.empty()) throw InputError(error);
    return count;
}

// The warning about the profile, if any, in `notices`; returns 1 for one.
int profile_warning(const std::string& warning, bool strict, std::ostream& notices) {
    if (warning.empty()) return 0;
    warn(notices, strict, warning);
    return 1;
}

// Call it once all warnings are written: its message points to the faults above it.
void require_no_faults(const InputRequest& request, int problems) {
    if (request.strict && problems > 0)
        throw InputError("--strict: the inputs have the faults above; nothing was computed");
}

FileText read_parameter_file(const InputRequest& request) {
    FileText file = read_text_file(request.parameter_file);
    if (file.status == FileStatus::unreadable)
        throw InputError(read_problem(file, request.parameter_file));
    // With key_notices_without_file a missing file passes here with its status, and
    // parameters_from_text raises the error later.
    if (file.status == FileStatus::missing && !request.key_notices_without_file)
        no_parameter_file(request.parameter_file);
    return file;
}

} // namespace

// Strictness is not enforced here: the count goes back to the caller, who may have more problems
// to add.
int read_parameters(Parameters& p, ParameterSet& read, const InputRequest& request,
                    std::ostream& notices) {
    const FileText file = read_parameter_file(request);
    return parameters_from_text(p, read, file.text, file.status == FileStatus::missing, request,
                                request.overrides, notices);
}

void warn_about_inputs(const InputRequest& request, const std::string& message,
                       std::ostream& notices) {
    warn(notices, request.strict, message);
    require_no_faults(request, 1);
}

EconomyInputs read_economy(const InputRequest& request, std::ostream& notices) {
    EconomyInputs e;
    FileText file = read_parameter_file(request);
    int problems = parameters_from_text(e.par, e.parameters_read, file.text,
                                        file.status == FileStatus::missing, request,
                                        request.overrides, notices);
    // Moved only now, because the parse above works on a view of this text.
    e.parameter_text = std::move(file.text);
    std::string warning;
    e.raw_profile = read_profile(request.profile_file, &warning, &e.profile_text);
    e.profile_file = request.profile_file;
    problems += profile_warning(warning, request.strict, notices);
    require_no_faults(request, problems);
    return e;
}

// No file is opened: the names in `request` serve only the messages and the record.
EconomyInputs economy_from_texts(std::string parameter_text, std::string profile_text,
                                 const InputRequest& request, std::ostream& notices) {
    EconomyInputs e;
    int problems = parameters_from_text(e.par, e.parameters_read, parameter_text, false, request,
                                        request.overrides, notices);
    e.parameter_text = std::move(parameter_text);
    std::string warning;
    e.raw_profile = profile_from_text(profile_text, request.profile_file, &warning);
    e.profile_text = std::move(profile_text);
    e.profile_file = request.profile_file;
    problems += profile_warning(warning, request.strict, notices);
    require_no_faults(request, problems);
    return e;
}

EconomyInputs with_changes(const EconomyInputs& inputs, const std::vector<Override>& changes,
                           std::ostream& notices, bool strict) {
    EconomyInputs e = inputs;
    InputRequest request;
    request.parameter_file = inputs.parameters_read.file;
    request.strict = strict;
    // The earlier overrides go in again, ahead of the new ones, because the kept text holds none
    // of them.
    std::vector<Override> overrides = inputs.parameters_read.overrides;
    overrides.insert(overrides.end(), changes.begin(), changes.end());
    // Without the reset, a key that the changes cause not to be read would keep its old value: on
    // a move to scenario 1, r0 must return to 0.
    e.par = Parameters{};
    const int problems = parameters_from_text(e.par, e.parameters_read, e.parameter_text, false,
                                              request, overrides, notices);
    require_no_faults(request, problems);
    return e;
}

EconomyInputs with_values(const EconomyInputs& inputs, const std::vector<std::string>& keys,
                          const std::vector<double>& values, std::ostream& notices) {
    std::vector<Override> changes;
    // Stops at the shorter list, so three keys with two values change two keys. Each pair becomes
    // text such as "kmax=12.5" and is parsed like any other override.
    for (std::size_t j = 0; j < keys.size() && j < values.size(); ++j)
        changes.push_back(parse_override(keys[j] + "=" + shortest_text(values[j])));
    return with_changes(inputs, changes, notices);
}

} // namespace olgui
