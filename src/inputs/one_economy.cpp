/*
 * Compares the parameter values of two economies key by key in the order of the key table and
 * returns a sentence on the first difference that is not a matter of policy. The list of policy
 * keys serves both as the filter and as the text of the message, so the two cannot drift apart.
 * The profile counts only once no key differs.
 */
#include "inputs/one_economy.hpp"

#include "toolbox/number_text.hpp"

#include <bit>
#include <cstdint>

namespace olgui {

namespace {

// The names must be spelt as in the key table: a key that matches none of them is compared like
// any other.
constexpr std::array<std::string_view, 9> policy_keys = {"theta", "varw", "varb", "vartr", "gexpui",
                                                         "tr0",   "r0",   "w0",   "labor0"};

std::string policy_list() {
    std::string list;
    for (const std::string_view k : policy_keys)
        list += (list.empty() ? "" : ", ") + std::string(k);
    return list;
}

} // namespace

bool is_policy_key(std::string_view key) {
    for (const std::string_view k : policy_keys)
        if (k == key) return true;
    return false;
}

std::string economy_difference(const std::string& base, const std::string& reform,
                               const KeyValues& base_values, const KeyValues& reform_values,
                               bool same_profile) {
    for (std::size_t i = 0; i < parameter_key_count; ++i) {
        const std::string_view key = parameter_keys[i].name;
        if (is_policy_key(key)) continue;
        const double a = base_values[i], b = reform_values[i];
        // Comparing bits makes the test exact: 0.0 and -0.0 differ here, while two NaNs of the
        // same bits count as equal.
        if (std::bit_cast<uint64_t>(a) != std::bit_cast<uint64_t>(b))
            return base + " and " + reform + " differ in " + std::string(key) + " (" +
                   shortest_text(a) + " and " + shortest_text(b) +
                   "): the two economies of a transition may differ only in " + policy_list();
    }
    if (!same_profile)
        return base + " and " + reform +
               " differ in germanprod.txt: the two economies of a transition may differ only in " +
               policy_list();
    return {};
}

} // namespace olgui
