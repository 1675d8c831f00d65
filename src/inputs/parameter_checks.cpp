/*
 * Looks for mistakes in parameters that have already been read and returns them as message texts,
 * an empty string or list meaning that nothing was found. One group of checks goes back to the
 * text itself, line by line, and holds it against the ParameterSet, which knows the source and
 * line of each value; this catches what the reader skipped or cut short. The other group tests the
 * values against two tables: domains, outside which the model is undefined, and ranges, which only
 * give warnings. An interval of values is tested against the same domains as a single value.
 */
#include "inputs/parameter_checks.hpp"

#include "inputs/scenario.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"

#include <cmath>
#include <limits>
#include <set>

namespace olgui {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_name_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A carriage return counts as blank, so lines with Windows endings trim cleanly. A newline does
// not: callers that look at text of several lines test for it themselves.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The item of a value text a decimal comma cuts short, "0" of "0,99",
// and what was likely meant; false when the value has no such comma.
bool cut_by_comma(std::string_view value, std::string_view& read, std::string& meant) {
    const std::size_t start = value.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return false;
    // The first separator after the item decides. In "5 0,99" the blank comes first, so the item
    // is already over and the comma cuts nothing short.
    const std::size_t comma = value.find_first_of(", \t\r/", start);
    if (comma == std::string_view::npos || value[comma] != ',') return false;
    if (!is_decimal_comma(value, comma)) return false;
    read = value.substr(start, comma - start);
    // For "0,99" the comma is at 1 and the digits end at 4, so read is "0" and meant is "0.99". A
    // sign stays with the item: "-0,99" gives "-0" and "-0.99".
    std::size_t end = comma + 1;
    while (end < value.size() && is_digit(value[end])) ++end;
    meant = std::string(read) + "." + std::string(value.substr(comma + 1, end - comma - 1));
    return true;
}

std::string comma_slip(const std::string& where, std::string_view key, std::string_view value) {
    std::string_view read;
    std::string meant;
    if (!cut_by_comma(value, read, meant)) return {};
    // The text meant is as long as the text typed, a point standing for the comma, so its size
    // cuts the trimmed value just after the digits and leaves out whatever follows on the line.
    return where + std::string(key) + "=" + escaped(trim(value).substr(0, meant.size())) +
           " is read as " + std::string(key) + " = " + std::string(read) +
           ": a comma ends a number; for " + meant + " write a decimal point";
}

// The values for which the model is defined, key by key: an interval,
// without `hole` where one is given. `outside` follows "key = value" in
// the message.
struct Domain {
    const char* key;
    double lower, upper;
    bool lower_open, upper_open;
    double hole;
    const char* outside;
};

// As the hole of a Domain, NaN means that there is none: it is unequal to every value and neither
// above nor below any, so the tests on the hole need no special case.
constexpr double none = std::numeric_limits<double>::quiet_NaN();
constexpr double unbounded = std::numeric_limits<double>::infinity();

// In the order the checks are made: the first that fails is told.
constexpr Domain domains[] = {
    {"nk", 2, unbounded, false, false, none, " is too small; a grid needs at least 2 points"},
    {"nl", 2, unbounded, false, false, none, " is too small; a grid needs at least 2 points"},
    {"gam1", -unbounded, unbounded, false, false, 1,
     " is not allowed: the leisure term divides by 1 - gam1"},
    {"ur", 0, 1, false, false, none,
     " is outside [0, 1]: it is the share of newborns who start unemployed"},
    {"kmax", 0, unbounded, true, false, none,
     " must be above 0: it is the upper end of the asset grid"},
    {"lmax", 0, 1, true, false, none,
     " is outside (0, 1]: it is the maximum hours as a share of the time endowment"},
};

// A NaN value fails the comparisons with both bounds and so counts as outside every domain.
bool inside(const Domain& d, double v) {
    return (d.lower_open ? v > d.lower : v >= d.lower) &&
           (d.upper_open ? v < d.upper : v <= d.upper) && v != d.hole;
}

// The start of a message, naming the option or the file the value came from, so that the user
// knows where to change it.
std::string where(const ParameterSet& set, const KeyValue& kv) {
    return kv.source == ValueSource::set ? "--set " : set.file + ": ";
}

// One line of the file that looks like a key=value line. Lines whose text
// before the "=" is not a name (comments, headings) are left alone.
void check_line(const ParameterSet& set, int number, std::string_view line,
                std::set<std::string_view>& seen, std::vector<std::string>& out) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view before = line.substr(0, eq);
    // Blanks are trimmed off here only to recognise the key; the comparison of before and name
    // further down then finds a key that is indented or has a blank before the "=".
    const std::string_view name = trim(before);
    if (name.empty()) return;
    for (const char c : name)
        if (!is_name_char(c)) return;
    const std::string at = set.file + ":" + std::to_string(number) + ": ";
    // An unknown name is reported at each line it stands on, as this test comes before the one for
    // repeated keys.
    const std::optional<std::size_t> i = key_index(name);
    if (!i) {
        const std::string_view near = nearest_key(name);
        out.push_back(at + escaped(name) + " is not a key and is ignored" +
                      (near.empty() ? "" : "; did you mean " + std::string(near) + "?"));
        return;
    }
    const std::string_view value = line.substr(eq + 1);
    // Such a line returns before it is entered in seen, so a well-formed line for the same key
    // further down is still checked as the first.
    if (before != name) {
        out.push_back(at + "\"" + escaped(trim(line)) + "\" does not set " + std::string(name) +
                      ": the key must start the line, with no blank before the =, as in " +
                      std::string(name) + "=" + escaped(trim(value)));
        return;
    }
    const KeyValue& kv = set.keys[*i];
    if (kv.source == ValueSource::not_read) {
        out.push_back(at + std::string(name) + " is read only above scenario 1 and is ignored" +
                      " (scen = " + std::to_string(set.scen()) + ")");
        return;
    }
    // Only the line the reader took counts; a later one is never looked at.
    if (!seen.insert(name).second || kv.line != number) return;
    // The value text decides between the two messages: one that starts with a comma leaves nothing
    // to read, while a comma after digits leaves the part before it.
    if (kv.source == ValueSource::left_unset)
        out.push_back(at + std::string(name) + "=" + escaped(trim(value)) +
                      " sets nothing: a value that starts with a comma or a slash leaves " +
                      std::string(name) + " at 0");
    else if (std::string slip = comma_slip(at, name, value); !slip.empty())
        out.push_back(slip);
}

// A usual range is narrower advice than a Domain: a value outside it is worded as a warning by
// value_warnings. The predicate gets the whole set because some ranges depend on other keys.
struct Range {
    const char* key;
    bool (*usual)(double value, const ParameterSet& set);
    const char* range; // as the message says it
};

// The lambdas must capture nothing, as they are stored as plain function pointers. w0 and labor0
// pass with any value in scenarios where prices or hours are not given, and labor0 has the set's
// own lmax as its upper end.
const Range ranges[] = {
    {"b", [](double v, const ParameterSet&) { return v > 0 && v <= 1.5; }, "(0, 1.5]"},
    {"s", [](double v, const ParameterSet&) { return v > 0; }, "above 0"},
    {"gam0", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"alp", [](double v, const ParameterSet&) { return v > 0 && v < 1; }, "(0, 1)"},
    {"del", [](double v, const ParameterSet&) { return v >= 0 && v <= 1; }, "[0, 1]"},
    {"theta", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"varw", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"varb", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"vartr", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"gexpui", [](double v, const ParameterSet&) { return v >= 0; }, "0 or above"},
    {"w0", [](double v, const ParameterSet& p) { return v > 0 || !prices_given(p.scen()); },
     "above 0"},
    {"labor0",
     [](double v, const ParameterSet& p) {
         return (v >= 0 && v <= p["lmax"].value) || !hours_given(p.scen());
     },
     "[0, lmax]"},
};

// Values left unset or not read are not the user's own, so the range and scenario warnings pass
// over them.
bool given(const KeyValue& kv) {
    return kv.source == ValueSource::file || kv.source == ValueSource::set;
}

std::string scenario_warning(const ParameterSet& set) {
    const KeyValue& kv = set["scen"];
    const int32_t scen = set.scen();
    if (!given(kv) || (scen >= 1 && scen <= 5)) return {};
    const std::string head = where(set, kv) + "scen = " + std::to_string(scen) +
                             " is outside 1..5 and runs as scenario 2";
    if (scen > 5)
        return head + ": prices from capital and labour, chosen hours, gexpui and tr0 "
                      "as read";
    // Reached for scen of 0 or below, where these keys are not read, unlike above 5, where they
    // are.
    return head + " with gexpui, r0, w0, tr0 and labor0 at 0: they are read only above scenario 1";
}

} // namespace

bool is_decimal_comma(std::string_view text, std::size_t comma) {
    if (comma + 1 >= text.size() || !is_digit(text[comma + 1])) return false;
    // Walks back over the digits before the comma to find where the item starts. "0,99" and
    // "-0,99" pass; in "0.5,3" the walk stops at the point and in "1,2,3" the second comma finds
    // another comma before its digit, so both fail.
    std::size_t i = comma;
    while (i > 0 && is_digit(text[i - 1])) --i;
    if (i == comma) return false;
    if (i > 0 && (text[i - 1] == '-' || text[i - 1] == '+')) --i;
    // The digits must be a whole item, not the end of "0.5" or "1e5".
    return i == 0 || is_blank(text[i - 1]) || text[i - 1] == '\n' || text[i - 1] == '=';
}

std::vector<std::string> line_slips(std::string_view text, const ParameterSet& set) {
    std::vector<std::string> out;
    // The views point into text, which outlives the set, so no key is copied.
    std::set<std::string_view> seen;
    std::size_t pos = 0;
    // Empty lines are counted too, since the number is compared with the line the reader noted for
    // a key. A last line without a newline is still checked, and a final newline adds no line.
    for (int number = 1; pos < text.size(); ++number) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        check_line(set, number, text.substr(pos, end - pos), seen, out);
        pos = end + 1;
    }
    for (const Override& o : set.overrides) {
        const KeyValue& kv = set[o.key];
        if (kv.source == ValueSource::not_read)
            out.push_back("--set " + o.key + ": scenario " + std::to_string(set.scen()) +
                          " does not read " + o.key + "; the option has no effect");
        else if (std::string slip = comma_slip("--set ", o.key, o.value); !slip.empty())
            out.push_back(slip);
    }
    return out;
}

std::vector<std::string> value_warnings(const ParameterSet& set) {
    std::vector<std::string> out;
    for (const Range& r : ranges) {
        const KeyValue& kv = set[r.key];
        // A NaN fails these comparisons and is reported too, unless the scenario makes the key's
        // range moot.
        if (given(kv) && !r.usual(kv.value, set))
            out.push_back(where(set, kv) + r.key + " = " + shortest_text(kv.value) +
                          " is outside its usual range " + r.range);
    }
    if (std::string s = scenario_warning(set); !s.empty()) out.push_back(s);
    return out;
}

std::string value_error(const ParameterSet& set) {
    // Only the first failure is returned, so the order of the table decides which one the user
    // sees.
    for (const Domain& d : domains)
        if (!inside(d, set[d.key].value))
            return where(set, set[d.key]) + d.key + " = " + shortest_text(set[d.key].value) +
                   d.outside;
    return {};
}

// Tests both ends as single values, then whether a forbidden point lies between them: gam1 from
// 0.5 to 2 has valid ends but holds 1. The last test counts on lower being below upper. A key
// without a domain gives an empty text.
std::string interval_error(std::string_view key, double lower, double upper) {
    for (const Domain& d : domains) {
        if (key != d.key) continue;
        const std::string k(key);
        if (!inside(d, lower))
            return "its lower end " + k + " = " + shortest_text(lower) + d.outside;
        if (!inside(d, upper))
            return "its upper end " + k + " = " + shortest_text(upper) + d.outside;
        if (lower < d.hole && d.hole < upper)
            return "it holds " + k + " = " + shortest_text(d.hole) + ", which" + d.outside;
    }
    return {};
}

std::string decimal_comma_warning(std::string_view text, const std::string& file) {
    for (std::size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',', comma + 1)) {
        if (!is_decimal_comma(text, comma)) continue;
        // Widens from the comma to the whole item: in "1 0,25" the comma is at 3, start goes back
        // to 2 and end on to 6, so the message quotes "0,25", names the numbers 0 and 25 and
        // suggests 0.25. The first such comma ends the search, as one example is enough to show
        // the habit.
        std::size_t start = comma, end = comma + 1;
        while (start > 0 && !is_blank(text[start - 1]) && text[start - 1] != '\n') --start;
        while (end < text.size() && is_digit(text[end])) ++end;
        const std::string_view seen = text.substr(start, end - start);
        std::string meant(seen);
        meant[comma - start] = '.';
        return file + ": " + escaped(seen) + " reads as the two numbers " +
               escaped(text.substr(start, comma - start)) + " and " +
               escaped(text.substr(comma + 1, end - comma - 1)) +
               ": the numbers look written with decimal commas; write " + meant;
    }
    return {};
}

} // namespace olgui
