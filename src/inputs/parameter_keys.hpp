// The 21 keys of Parameter.txt in the order the run reads them: the one
// list that the start-up reader, the sweep files, the results document and
// the tests share.
//
// It sits in inputs/, below the model, because the sweep checks its keys
// and values and must do so without any model code. The field each key
// sets is named like the key; model/parameter_fields.hpp ties the two
// together and checks its list against this one when it compiles.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace olgui {

enum class KeyKind { real, integer };

struct ParameterKey {
    std::string_view name;
    KeyKind kind;
    bool above_scenario_1; // read only when scen > 1
};

inline constexpr std::array<ParameterKey, 21> parameter_keys = {{
    {"b", KeyKind::real, false},     {"s", KeyKind::real, false},
    {"gam0", KeyKind::real, false},  {"gam1", KeyKind::real, false},
    {"alp", KeyKind::real, false},   {"del", KeyKind::real, false},
    {"theta", KeyKind::real, false}, {"varw", KeyKind::real, false},
    {"varb", KeyKind::real, false},  {"vartr", KeyKind::real, false},
    {"ur", KeyKind::real, false},    {"nk", KeyKind::integer, false},
    {"kmax", KeyKind::real, false},  {"nl", KeyKind::integer, false},
    {"lmax", KeyKind::real, false},  {"scen", KeyKind::integer, false},
    {"gexpui", KeyKind::real, true}, {"r0", KeyKind::real, true},
    {"w0", KeyKind::real, true},     {"tr0", KeyKind::real, true},
    {"labor0", KeyKind::real, true},
}};

inline constexpr std::size_t parameter_key_count = parameter_keys.size();

// The position of a key in the table; empty for a name that is no key.
constexpr std::optional<std::size_t> key_index(std::string_view name) {
    for (std::size_t i = 0; i < parameter_key_count; ++i)
        if (parameter_keys[i].name == name) return i;
    return std::nullopt;
}

constexpr bool is_integer_key(std::string_view name) {
    const std::optional<std::size_t> i = key_index(name);
    return i && parameter_keys[*i].kind == KeyKind::integer;
}

} // namespace olgui
