// The field of the parameters that each key of Parameter.txt sets, in the
// order of the key table, which the compiler checks entry by entry.
#pragma once

#include "inputs/parameter_keys.hpp"
#include "model/parameters.hpp"

#include <array>

namespace olgui {

struct ParameterField {
    std::string_view key;
    double Parameters::*real = nullptr;
    int32_t Parameters::*integer = nullptr;

    // The value the key has in `p`, an integer as a double.
    constexpr double of(const Parameters& p) const {
        return integer != nullptr ? double(p.*integer) : p.*real;
    }
};

#define OLGUI_REAL(name)                                                                           \
    ParameterField {                                                                               \
#name, &Parameters::name, nullptr                                                          \
    }
#define OLGUI_INTEGER(name)                                                                        \
    ParameterField {                                                                               \
#name, nullptr, &Parameters::name                                                          \
    }
inline constexpr std::array<ParameterField, parameter_key_count> parameter_fields = {
    OLGUI_REAL(b),       OLGUI_REAL(s),      OLGUI_REAL(gam0), OLGUI_REAL(gam1),  OLGUI_REAL(alp),
    OLGUI_REAL(del),     OLGUI_REAL(theta),  OLGUI_REAL(varw), OLGUI_REAL(varb),  OLGUI_REAL(vartr),
    OLGUI_REAL(ur),      OLGUI_INTEGER(nk),  OLGUI_REAL(kmax), OLGUI_INTEGER(nl), OLGUI_REAL(lmax),
    OLGUI_INTEGER(scen), OLGUI_REAL(gexpui), OLGUI_REAL(r0),   OLGUI_REAL(w0),    OLGUI_REAL(tr0),
    OLGUI_REAL(labor0),
};
#undef OLGUI_REAL
#undef OLGUI_INTEGER

constexpr bool fields_match_keys() {
    for (std::size_t i = 0; i < parameter_key_count; ++i)
        if (parameter_fields[i].key != parameter_keys[i].name ||
            (parameter_fields[i].integer != nullptr) !=
                (parameter_keys[i].kind == KeyKind::integer))
            return false;
    return true;
}
static_assert(fields_match_keys(), "a field for each key, in the order of the key table");

} // namespace olgui
