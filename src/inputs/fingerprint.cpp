#include "inputs/fingerprint.hpp"

#include "toolbox/version.hpp"

#include <cinttypes>
#include <cstdio>

namespace olgui {

namespace {

// FNV-1a, 64 bits: tells changed inputs apart; nothing here is secret.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void add(std::string_view s) {
        for (const unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    // A length before each part keeps "ab"+"c" apart from "a"+"bc".
    void part(std::string_view s) {
        add(std::to_string(s.size()) + ":");
        add(s);
    }
};

} // namespace

std::string fingerprint(std::string_view parameters, std::string_view profile, int32_t iterations,
                        std::string_view options) {
    Fnv f;
    f.part(std::string("olgui ") + program_version);
    f.part(source_revision);
    f.part(std::to_string(iterations));
    // Kept out when empty, so that the fingerprints of sweeps stay as they were.
    if (!options.empty()) f.part(options);
    f.part(parameters);
    f.part(profile);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, f.h);
    return buf;
}

} // namespace olgui
