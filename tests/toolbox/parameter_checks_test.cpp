/*
 * Checks the helpers that recognise likely slips in hand-written input: a misspelt key, and a
 * comma used as a decimal point. Both must also stay silent on input that is merely unusual.
 */
#include "inputs/parameter_checks.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

// Accepted slips include a difference in case, one letter added, dropped or changed, and two
// neighbours swapped, as in vraw for varw.
TEST(ParameterChecks, KeyLikelyMeant) {
    const struct {
        const char* name;
        const char* meant; // "" for none
    } cases[] = {
        {"thetta", "theta"}, {"THETA", "theta"}, {"Scen", "scen"}, {"labour0", "labor0"},
        {"lmx", "lmax"},     {"nkk", "nk"},      {"r1", "r0"},     {"vraw", "varw"},
        {"x", ""},           {"B", "b"},         {"discount", ""}, {"sigma", ""},
        {"gam2", "gam0"},    {"kmaxx", "kmax"},  {"kappa", ""},    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_key(c.name), c.meant) << c.name;
}

TEST(ParameterChecks, DecimalCommas) {
    const struct {
        const char* text;
        bool decimal; // the first comma
    } cases[] = {
        {"0,5", true},    {"-0,5", true},  {"x 12,75", true}, {"=0,99", true}, {"0.4,0.5", false},
        {"1e5,3", false}, {"0, 5", false}, {"0,", false},     {",5", false},   {"a0,5", false},
    };
    // The position passed is that of the first comma, which each text contains.
    for (const auto& c : cases) {
        const std::string_view text = c.text;
        EXPECT_EQ(is_decimal_comma(text, text.find(',')), c.decimal) << c.text;
    }
    // Commas between numbers that have their own decimal points are separators, so no warning is
    // due.
    EXPECT_EQ(decimal_comma_warning("0.66 0.69,\t0.71\n0.74,0.77", "p"), "");
    EXPECT_EQ(decimal_comma_warning("0.66\n0,69 0,71", "p"),
              "p: 0,69 reads as the two numbers 0 and 69: the numbers look written with "
              "decimal commas; write 0.69");
}

} // namespace
} // namespace olgui
