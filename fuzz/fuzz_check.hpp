// What every harness requires of a rejection: a one-line message of
// printable text, so a bad file can never garble the terminal.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace olgui::fuzzing {

inline void require(bool ok, const char* what, std::string_view detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "%s: %.*s\n", what, int(detail.size()), detail.data());
    std::abort();
}

inline bool printable(std::string_view s) {
    for (const char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

} // namespace olgui::fuzzing
