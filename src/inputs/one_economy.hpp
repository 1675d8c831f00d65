// The two folders of a transition hold one economy under two policies:
// they may differ in the keys of policy and of the prices it fixes, and in
// nothing else, the profile included. The transition checks it before it
// solves anything, and a sweep of transitions before it runs any.
#pragma once

#include "inputs/parameter_keys.hpp"

#include <array>
#include <string>
#include <string_view>

namespace olgui {

bool is_policy_key(std::string_view key);

// Every key's value in the order of the key table, an integer as a double.
using KeyValues = std::array<double, parameter_key_count>;

// Why the economies of the folders `base` and `reform`, with these values
// and profiles, are not one economy: the first key outside policy whose
// values differ, with both values, or the profile; empty when they are one.
std::string economy_difference(const std::string& base, const std::string& reform,
                               const KeyValues& base_values, const KeyValues& reform_values,
                               bool same_profile);

} // namespace olgui
