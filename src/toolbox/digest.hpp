// FNV-1a, 64 bits: a quick digest that tells texts apart (a file as it was
// written and as it is read back, changed inputs); it is no protection
// against anyone who means to make two texts alike.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace olgui {

struct Fnv1a {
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
    // Sixteen hexadecimal digits.
    std::string text() const {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
        return buf;
    }
};

// The digest of a whole text.
inline std::string digest_of(std::string_view text) {
    Fnv1a f;
    f.add(text);
    return f.text();
}

// A file written beside a document, before it, and its digest: what a
// reader checks the file against to tell whether it is the document's.
struct FileDigest {
    std::string name, digest;
};

} // namespace olgui
