// A fault in the user's input files: the run ends before any computation
// with the message on standard error and exit status 2.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace olgui {

class InputError : public std::runtime_error {
  public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// Text from an input file as a message shows it: every byte that is not
// printable ASCII as \xHH, so that garbage neither breaks the message's
// line nor drives the terminal, and invisible bytes show.
inline std::string escaped(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// The same in quotes, cut after 40 characters.
inline std::string quoted(std::string_view text) {
    constexpr std::size_t limit = 40;
    std::string out = "\"" + escaped(text.substr(0, limit)) + "\"";
    if (text.size() > limit) out += "...";
    return out;
}

} // namespace olgui
