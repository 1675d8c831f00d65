/*
 * Looks up a key in a parameter text and converts the item after its "=". The GETD, GETI and GETC
 * overloads on a file name read the file and pass on to those on a ParameterText, which share the
 * lookup through find_value and find_key_line and then parse: read_number for numbers, text_item
 * for text. Nothing is kept between calls. The variable is assigned last, so an InputError leaves
 * it as it was.
 */
#include "toolbox/param_reader.hpp"

#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/text_file.hpp"

#include <optional>

namespace olgui {

namespace {

// Lines, the key text and messages are fixed 256-character buffers.
constexpr std::size_t buffer_length = 256;

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
bool ends_item(char c) {
    return is_blank(c) || c == ',' || c == '/';
}

enum class Search { found, missing, unreadable };

struct Lookup {
    Search result = Search::missing;
    std::string value; // everything after the "=", blank padded
};

// Tests readability before the search, so that an unreadable file is not taken for one that lacks
// the key: the callers reset the variable for a missing key but leave it alone here.
Lookup find_value(std::string_view key, const ParameterText& in) {
    Lookup found;
    if (!in.readable) {
        found.result = Search::unreadable;
        return found;
    }
    if (std::optional<KeyLine> line = find_key_line(key, in.text)) {
        found.result = Search::found;
        found.value = std::move(line->value);
    }
    return found;
}

// Any status but unreadable counts as readable, so a file that does not exist goes on to the key
// search and ends as a missing key.
ParameterText read_whole(const std::string& file) {
    FileText contents = read_text_file(file);
    return {file, std::move(contents.text), contents.status != FileStatus::unreadable};
}

// Takes the message by value because it cuts it to the buffer length; the trailing blanks go after
// the cut, so a cut that ends in blanks is trimmed too.
void notice(std::ostream& notices, std::string message) {
    if (message.size() > buffer_length) message.resize(buffer_length);
    notices << "Error: " << trim_right(message) << '\n';
}

// A missing key gets its own notice, then the one an unopenable file gives.
void report_missing(std::ostream& notices, const std::string& message) {
    notice(notices, message);
    notice(notices, "File not found");
}

std::string missing_message(std::string_view key, const std::string& file) {
    return "Variable " + std::string(key) + " not found in file " + file + "!";
}

// null leaves the variable unchanged, while empty, a value of blanks alone, is an error.
enum class Item { value, null, empty };

// One free-format item: leading blanks skipped; a comma or slash first is a
// null value.
Item next_item(std::string_view text, std::string_view& item) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return Item::empty;
    if (text[i] == ',' || text[i] == '/') return Item::null;
    std::size_t end = i;
    while (end < text.size() && !ends_item(text[end])) ++end;
    // The item is a view into the caller's text, which must outlive it; for the other two outcomes
    // it is not set.
    item = text.substr(i, end - i);
    return Item::value;
}

[[noreturn]] void throw_no_value(std::string_view key, const std::string& file) {
    throw InputError(file + ": " + std::string(trim_right(key)) + " has no value");
}

// `fault` says what is wrong with the item: "is not a number", say.
[[noreturn]] void throw_bad_value(std::string_view key, const std::string& file,
                                  std::string_view item, const char* fault) {
    throw InputError(file + ": the value of " + std::string(trim_right(key)) + " " + fault + ": " +
                     quoted(item));
}

// The text item of GETC: quoted, with a doubled quote standing for one, or
// up to the next separator. Empty when the value text starts with a comma
// or slash.
std::optional<std::string> text_item(std::string_view key, const std::string& file,
                                     std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) throw_no_value(key, file);
    const char first = text[i];
    if (first == ',' || first == '/') return std::nullopt;
    std::string item;
    if (first == '\'' || first == '"') {
        // Only the quote that opened the item can close it, and text after the closing one is
        // ignored: 'it''s' x gives it's. Without a closing quote the scan runs through the blank
        // padding to the end, which is why the message trims it.
        for (std::size_t j = i + 1;; ++j) {
            if (j >= text.size())
                throw InputError(file + ": the value of " + std::string(trim_right(key)) +
                                 " has no closing quote: " + quoted(trim_right(text.substr(i))));
            if (text[j] != first) {
                item += text[j];
            } else if (j + 1 < text.size() && text[j + 1] == first) {
                item += first;
                // Steps over the second quote of the pair, which would otherwise be taken for the
                // closing one.
                ++j;
            } else {
                return item;
            }
        }
    }
    std::size_t end = i;
    while (end < text.size() && !ends_item(text[end])) ++end;
    return std::string(text.substr(i, end - i));
}

// GETD and GETI: a number item, converted by `convert`; `literal` tells a
// number out of range from text that is not a number at all.
template <class T, class Convert, class Literal>
void read_number(std::string_view key, const ParameterText& in, T& var, std::ostream& notices,
                 const std::string& missing, Convert convert, Literal literal,
                 const char* out_of_range, const char* not_a_number) {
    const std::string& file = in.file;
    const Lookup found = find_value(key, in);
    if (found.result == Search::unreadable) return notice(notices, "File not found");
    if (found.result == Search::missing) {
        var = T(-1);
        return report_missing(notices, missing);
    }
    std::string_view item;
    const Item kind = next_item(found.value, item);
    if (kind == Item::null) return;
    if (kind == Item::empty) throw_no_value(key, file);
    const std::optional<T> v = convert(item);
    // convert gives the same empty result for both faults, so the syntax check picks the message:
    // for GETI, 99999999999 is out of range, while 3.5 is not an integer.
    if (!v) throw_bad_value(key, file, item, literal(item) ? out_of_range : not_a_number);
    var = *v;
}

} // namespace

std::optional<KeyLine> find_key_line(std::string_view key, std::string_view text) {
    // Trimming lets a blank-padded key match. As the "=" must follow the key directly, "beta"
    // finds neither "beta2=1" nor "beta =1".
    std::string key_text(trim_right(key));
    key_text += '=';
    if (key_text.size() > buffer_length) key_text.resize(buffer_length);
    std::size_t pos = 0;
    for (int number = 1; pos < text.size(); ++number) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack a newline; it then ends with the text, and pos moves past the
        // end, which stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // A CR before the line end is a blank, as the padding would give.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Whatever stands beyond column 256 is dropped, so a value that reaches past it is read
        // only up to there.
        if (line.size() > buffer_length) line = line.substr(0, buffer_length);
        std::string buffer(line);
        // With line and key text both held to the buffer length, the padding keeps the substr
        // below in range. For the key "beta" the value has 256 - 5 = 251 characters, blanks
        // included.
        buffer.resize(buffer_length, ' ');
        if (buffer.compare(0, key_text.size(), key_text) == 0)
            return KeyLine{number, buffer.substr(key_text.size())};
    }
    return std::nullopt;
}

void GETD(std::string_view key, const ParameterText& in, double& var, std::ostream& notices) {
    read_number(key, in, var, notices, missing_message(key, in.file), to_double, is_real_literal,
                "is out of the range of a double", "is not a number");
}

void GETI(std::string_view key, const ParameterText& in, int32_t& var, std::ostream& notices) {
    read_number(key, in, var, notices,
                "Variable " + std::string(key) + " not found in File " + in.file + " !", to_int32,
                is_integer_literal, "is out of the range of a 32-bit integer",
                "is not a 32-bit integer");
}

void GETC(std::string_view key, const ParameterText& in, std::string& var, std::ostream& notices) {
    const std::string& file = in.file;
    const Lookup found = find_value(key, in);
    if (found.result == Search::unreadable) return notice(notices, "File not found");
    if (found.result == Search::missing) {
        // The length of var is kept, so a string of 8 characters becomes 8 blanks and an empty one
        // stays empty.
        var.assign(var.size(), ' ');
        return report_missing(notices, missing_message(key, file));
    }
    std::optional<std::string> item = text_item(key, file, found.value);
    if (!item) return;
    // Cuts or pads to the length var came with: at length 4, "ab" gets two blanks and "abcdef"
    // becomes "abcd".
    item->resize(var.size(), ' ');
    var = *item;
}

void GETD(std::string_view key, const std::string& file, double& var, std::ostream& notices) {
    // The temporary ParameterText lives until the inner call returns, so the references and views
    // taken into it there stay valid.
    GETD(key, read_whole(file), var, notices);
}

void GETI(std::string_view key, const std::string& file, int32_t& var, std::ostream& notices) {
    GETI(key, read_whole(file), var, notices);
}

void GETC(std::string_view key, const std::string& file, std::string& var, std::ostream& notices) {
    GETC(key, read_whole(file), var, notices);
}

} // namespace olgui
