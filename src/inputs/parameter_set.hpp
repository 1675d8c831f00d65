// The values of the 21 keys as a run reads them from the text of its
// Parameter.txt, read once, and from the --set options, with where each
// value came from.
#pragma once

#include "inputs/parameter_keys.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace olgui {

enum class ValueSource {
    not_read,      // a key of the scenarios above 1 in scenario 1 or below: 0
    file,          // the first line "key=" of the file
    set,           // a --set option
    default_value, // missing: -1 after the notices
    left_unset,    // a value text that starts with a comma or slash: 0
};

const char* source_name(ValueSource source);

struct KeyValue {
    double value = 0; // an integer key's value is exact in a double
    ValueSource source = ValueSource::not_read;
    int line = 0; // of the file, when the source is the file
};

// One --set KEY=VALUE.
struct Override {
    std::string key;
    std::string value;
};

// Splits "KEY=VALUE"; throws InputError for a text without "=", a key
// that is none of the 21 (with the key that was likely meant), or a value
// of more than one item: blanks, commas and slashes end a value in the
// file, but a --set value is one number and nothing else.
Override parse_override(std::string_view text);

struct ParameterSet {
    std::string file;
    std::array<KeyValue, parameter_key_count> keys;
    std::vector<Override> overrides;

    const KeyValue& operator[](std::string_view name) const { return keys[*key_index(name)]; }
    int32_t scen() const { return static_cast<int32_t>((*this)["scen"].value); }
};

// Reads the keys in their order, the last five only above scenario 1, as
// GETD and GETI do, but all from `text`; an override takes the place of
// the file's line, with the same syntax and errors. The notices go to
// `notices`; a bad value throws InputError. `after_key` runs after each
// key is read.
ParameterSet read_parameter_set(std::string_view text, const std::string& file,
                                const std::vector<Override>& overrides, std::ostream& notices,
                                const std::function<void(std::string_view key)>& after_key = {});

// The key of the table nearest to a name that is none of them: one that
// differs only in case, or by one edit (two for keys of four letters or
// more) that leaves some of it. Empty when none is that close.
std::string_view nearest_key(std::string_view name);

} // namespace olgui
