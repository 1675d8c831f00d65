/*
 * Turns the text of a parameter file and the --set options into one value per key, each with a
 * note of where it came from. parse_override splits and checks a single option, with nearest_key
 * suggesting a name for an unknown key. read_parameter_set walks the key table in order and gives
 * each key one source text: its option if there is one, the file otherwise. The order matters,
 * since scen must be stored before the keys that depend on it are reached.
 */
#include "inputs/parameter_set.hpp"

#include "inputs/scenario.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/param_reader.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace olgui {

namespace {

// The last --set of a key counts, as with other repeated options.
const Override* override_of(std::string_view key, const std::vector<Override>& overrides) {
    // Searching from the back finds the latest: after b=1 and b=2 it is b=2. The result points
    // into the caller's vector, which must outlive its use.
    const auto it = std::find_if(overrides.rbegin(), overrides.rend(),
                                 [&](const Override& o) { return o.key == key; });
    return it == overrides.rend() ? nullptr : &*it;
}

bool starts_null(std::string_view value) {
    const std::size_t i = value.find_first_not_of(" \t\r");
    return i != std::string_view::npos && (value[i] == ',' || value[i] == '/');
}

// Counts single-letter insertions, deletions and replacements while keeping one row of the table:
// row[j] is the distance from the first i letters of a to the first j of b. Two swapped letters
// cost 2, as from "dle" to "del".
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal of the next column, so it is saved before being
            // overwritten.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

bool same_but_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The file's syntax ends a value at a blank, a comma or a slash, since a
// comment may follow; a --set value has none, so the whole text must be
// the one number, or "1/3" would run with 1 and "0.5,0.6" with 0.5.
void require_one_item(std::string_view text, std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return; // no value: the reader says so
    const std::size_t last = value.find_last_not_of(" \t");
    const std::string_view item = value.substr(first, last - first + 1);
    const std::size_t cut = item.find_first_of(" \t,/");
    if (cut == std::string_view::npos) return;
    std::string hint = "a --set value is one number, with nothing after it";
    // Only a lone comma with digits or signs on both sides gets the decimal hint: "0,5" leads to
    // "0.5", while "1,2,3", "5," and ",5" keep the general one.
    if (item[cut] == ',' && cut > 0 && cut + 1 < item.size() &&
        item.find_first_not_of("0123456789+-,") == std::string_view::npos &&
        item.find(',', cut + 1) == std::string_view::npos)
        hint = "for " + std::string(item.substr(0, cut)) + "." + std::string(item.substr(cut + 1)) +
               " write a decimal point";
    throw InputError("--set " + escaped(text) + ": " + quoted(item) + " is not one number; " +
                     hint);
}

} // namespace

const char* source_name(ValueSource source) {
    switch (source) {
    case ValueSource::not_read:
        return "not_read";
    case ValueSource::file:
        return "file";
    case ValueSource::set:
        return "set";
    case ValueSource::default_value:
        return "default";
    case ValueSource::left_unset:
        return "left_unset";
    }
    return "";
}

std::string_view nearest_key(std::string_view name) {
    std::string_view best;
    // One more than the largest limit below, so the first key within its limit is taken; on a tie
    // the earlier key stays.
    std::size_t best_distance = 3;
    for (const ParameterKey& key : parameter_keys) {
        if (same_but_case(name, key.name)) return key.name;
        // For "gama1", gam0 is two edits away and is taken first, then gam1 at one edit replaces
        // it.
        const std::size_t limit = key.name.size() >= 4 ? 2 : 1;
        const std::size_t d = edit_distance(name, key.name);
        // Not a key of one letter for another: "x" is no typo of "b".
        if (d <= limit && d < key.name.size() && d < best_distance) {
            best = key.name;
            best_distance = d;
        }
    }
    return best;
}

Override parse_override(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        throw InputError("--set " + escaped(text) + ": expected KEY=VALUE");
    // Blanks are not trimmed from the key, so "ur =0.5" is refused with ur suggested; a second "="
    // stays in the value.
    const std::string_view key = text.substr(0, eq);
    if (!key_index(key)) {
        const std::string_view near = nearest_key(key);
        throw InputError("--set " + escaped(text) + ": " + quoted(key) +
                         " is not a key of Parameter.txt" +
                         (near.empty() ? "" : "; did you mean " + std::string(near) + "?"));
    }
    require_one_item(text, text.substr(eq + 1));
    return {std::string(key), std::string(text.substr(eq + 1))};
}

ParameterSet read_parameter_set(std::string_view text, const std::string& file,
                                const std::vector<Override>& overrides, std::ostream& notices,
                                const std::function<void(std::string_view key)>& after_key) {
    ParameterSet set;
    set.file = file;
    set.overrides = overrides;
    const ParameterText in{file, std::string(text), true};
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const ParameterKey& key = parameter_keys[i];
        // scen stands before the five flagged keys and they close the table, so leaving the loop
        // here skips just them. They keep value 0 and not_read, even when a --set names one, and
        // after_key does not run for them.
        if (key.above_scenario_1 && !reads_scenario_keys(set.scen())) break;
        KeyValue& kv = set.keys[i];
        const Override* o = override_of(key.name, overrides);
        // An override reads as a file of one line, named as the option.
        const ParameterText one_line{"--set", std::string(key.name) + "=" + (o ? o->value : ""),
                                     true};
        const ParameterText& source = o ? one_line : in;
        if (o) {
            kv.source = starts_null(o->value) ? ValueSource::left_unset : ValueSource::set;
        } else if (const std::optional<KeyLine> line = find_key_line(key.name, text)) {
            kv.source = starts_null(line->value) ? ValueSource::left_unset : ValueSource::file;
            kv.line = line->line;
        } else {
            kv.source = ValueSource::default_value;
        }
        if (key.kind == KeyKind::integer) {
            // Starts at 0 because a value that begins with a comma or slash leaves it as it is.
            int32_t v = 0;
            GETI(key.name, source, v, notices);
            kv.value = v;
        } else {
            GETD(key.name, source, kv.value, notices);
        }
        if (after_key) after_key(key.name);
    }
    return set;
}

} // namespace olgui
