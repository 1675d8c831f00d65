/*
 * Splits an option's text at its separators and reads what follows the name as finite numbers,
 * throwing InputError with the option and the expected form when a part does not fit.
 */
#include "app/option_values.hpp"

#include "toolbox/input_error.hpp"

#include <charconv>
#include <cmath>

namespace olgui {

namespace {

double number_of(const std::string& text, const std::string& option, const std::string& form) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so ptr != end refuses "0.95x"; it
    // also reads "inf" and "nan", which isfinite turns away.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
        throw InputError(option + ": '" + text + "' is not a number; give " + form);
    return v;
}

} // namespace

FreeKey parse_free_key(const std::string& text) {
    const std::string form = "KEY=LO:HI, such as b=0.95:0.995";
    // The colon is sought from the = on, so a key may hold one: a:b=1:2 gives the key a:b with 1
    // and 2.
    const std::size_t eq = text.find('='), colon = text.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos || eq == 0)
        throw InputError("--free " + text + ": give " + form);
    const std::string option = "--free " + text.substr(0, eq);
    return {text.substr(0, eq), number_of(text.substr(eq + 1, colon - eq - 1), option, form),
            number_of(text.substr(colon + 1), option, form)};
}

Target parse_target(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw InputError("--target " + text + ": give NAME=VALUE, such as ky=4.0");
    return {text.substr(0, eq),
            number_of(text.substr(eq + 1), "--target " + text.substr(0, eq), "NAME=VALUE")};
}

} // namespace olgui
