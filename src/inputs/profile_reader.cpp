/*
 * Turns free-format text into exactly 40 single-precision numbers, or throws an InputError that
 * names the file. read_profile loads the bytes and hands them to profile_from_text, which drops a
 * byte-order mark, looks for decimal commas and passes the rest to parse_profile. The sign check,
 * require_no_negative, is not part of that chain, so a caller that needs it must run it on the
 * result.
 */
#include "inputs/profile_reader.hpp"

#include "inputs/parameter_checks.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/text_file.hpp"

#include <cstdio>
#include <optional>

namespace olgui {

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

std::string count_text(int n) {
    return std::to_string(n) + (n == 1 ? " number" : " numbers");
}

} // namespace

void require_no_negative(const std::array<float, profile_length>& profile,
                         const std::string& file) {
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // Zero, negative zero and NaN all compare false here and pass.
        if (!(profile[i] < 0)) continue;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", double(profile[i]));
        throw InputError(file + ": value " + std::to_string(i + 1) + " is " + shown +
                         ": the efficiency of an age cannot be negative");
    }
}

std::array<float, profile_length> parse_profile(std::string_view contents,
                                                const std::string& file) {
    std::array<float, profile_length> values{};
    std::size_t i = 0;
    for (int count = 0; count < profile_length; ++count) {
        while (i < contents.size() && is_separator(contents[i])) ++i;
        // Tested after the separators are skipped, so trailing blanks do not count as a number and
        // an empty text reports "0 numbers found".
        if (i == contents.size())
            throw InputError(file + ": " + count_text(count) + " found, " +
                             std::to_string(profile_length) + " needed");
        // A slash also ends the token before it: "1/2" yields 1, and the next pass stops here with
        // "after 1 number".
        if (contents[i] == '/')
            throw InputError(file + ": a slash ends the list after " + count_text(count) + ", " +
                             std::to_string(profile_length) + " needed");
        const std::size_t start = i;
        while (i < contents.size() && !is_separator(contents[i]) && contents[i] != '/') ++i;
        const std::string_view token = contents.substr(start, i - start);
        const std::optional<float> v = to_float(token);
        // A well-formed literal that to_float still refuses is reported as out of range, other
        // text as not a number.
        if (!v)
            throw InputError(file + ": value " + std::to_string(count + 1) +
                             (is_real_literal(token) ? " is out of the single-precision range: "
                                                     : " is not a number: ") +
                             quoted(token));
        values[static_cast<std::size_t>(count)] = *v;
    }
    return values;
}

std::array<float, profile_length> read_profile(const std::string& path, std::string* warning,
                                               std::string* bytes) {
    FileText contents = read_text_file(path);
    if (contents.status != FileStatus::ok) throw InputError(read_problem(contents, path));
    const std::array<float, profile_length> profile =
        profile_from_text(contents.text, path, warning);
    // Moved only after parsing, which works on a view of this text; a parse that throws leaves
    // `bytes` untouched.
    if (bytes) *bytes = std::move(contents.text);
    return profile;
}

std::array<float, profile_length> profile_from_text(std::string_view contents,
                                                    const std::string& file, std::string* warning) {
    const std::string_view text = without_bom(contents);
    // Set before parsing, so the caller has the warning even when parse_profile throws. "0,5"
    // reads as the two numbers 0 and 5 without an error, which shifts every later age.
    if (warning) *warning = decimal_comma_warning(text, file);
    return parse_profile(text, file);
}

} // namespace olgui
