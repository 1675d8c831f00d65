/*
 * Turns a sweep file, or the CSV table it names, into a base folder, the swept keys and one row of
 * value texts per scenario. read_sweep_file drives it: parse_sweep_text checks the file line by
 * line, then either parse_table_text reads the rows of the table or expand multiplies out the
 * lists. Both parsers check values through value_problem and stop at the first fault by throwing
 * InputError through Messages. Values stay text throughout, so a scenario carries them as they
 * were written.
 */
#include "sweep/sweep_file.hpp"

#include "inputs/parameter_checks.hpp"
#include "inputs/parameter_keys.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/text_file.hpp"

#include <algorithm>
#include <map>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

// A carriage return is not a blank here, so for_each_line has to take it off before a line is
// trimmed.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of a text, without their line ends, numbered from 1.
template <typename F> void for_each_line(std::string_view text, F f) {
    std::size_t pos = 0;
    // A newline at the very end of the text adds no empty last line, since pos then equals the
    // size; an empty text never calls f.
    for (int line = 1; pos < text.size(); ++line) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        f(line, l);
        pos = end + 1;
    }
}

std::string key_list() {
    std::string s;
    for (const auto& k : model_keys()) s += (s.empty() ? "" : ", ") + k;
    return s;
}

bool is_model_key(std::string_view key) {
    const auto& keys = model_keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// What the run's reader would accept for the key, so that no scenario
// fails on a value that could have been caught here.
std::string value_problem(const std::string& key, std::string_view value) {
    // Returns the complaint, or an empty string when the value is fine. Emptiness is tested first
    // so that it gets its own message instead of "is not a number".
    if (value.empty()) return key + ": empty value";
    if (is_integer_key(key)) {
        if (!to_int32(value)) return key + ": " + escaped(value) + " is not a whole number";
    } else if (!to_double(value)) {
        return key + ": " + escaped(value) + " is not a number";
    }
    return {};
}

class Messages {
  public:
    explicit Messages(const std::string& name) : name_(name) {}
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw InputError(name_ + ":" + std::to_string(line) + ": " + message);
    }
    [[noreturn]] void fail(const std::string& message) const {
        throw InputError(name_ + ": " + message);
    }

  private:
    // A reference, so the name must outlive this object; both parsers build theirs on the stack
    // from their own argument.
    const std::string& name_;
};

// The fields of one CSV line: separated by commas, each trimmed, and
// quoted when it holds a comma or a quote (a doubled quote stands for one).
std::vector<std::string> csv_fields(std::string_view line, int number, const Messages& msg) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && is_blank(line[i])) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                // The text was split into lines before this, so a quoted field cannot run on to
                // the next line.
                if (i >= line.size()) msg.fail(number, "a quoted field has no closing quote");
                if (line[i] != '"') {
                    field += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i < line.size() && line[i] != ',')
                msg.fail(number, "text after a quoted field: " + std::string(line.substr(i)));
        } else {
            // Without a further comma find returns npos, the largest value, and min picks the
            // line's end.
            const std::size_t end = std::min(line.find(',', i), line.size());
            field = trim(line.substr(i, end - i));
            i = end;
        }
        fields.push_back(std::move(field));
        // Tested before the comma is stepped over: a line that ends in a comma goes round once
        // more and yields its empty last field, which keeps the count of fields honest.
        if (i >= line.size()) return fields;
        ++i; // the comma
    }
}

// "theta = 0,5" is far more likely one decimal than the list 0 and 5; a
// list of whole numbers with no blanks at all ("1,2,3") is read as a list.
void refuse_decimal_commas(const std::string& key, std::string_view value, int number,
                           const Messages& msg) {
    // glued is the first comma that is_decimal_comma reports; spaced tells whether a blank follows
    // any comma, a sign that the writer separates items that way.
    std::size_t glued = std::string_view::npos, commas = 0;
    bool spaced = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != ',') continue;
        ++commas;
        if (i + 1 < value.size() && is_blank(value[i + 1])) spaced = true;
        if (glued == std::string_view::npos && is_decimal_comma(value, i)) glued = i;
    }
    // One suspicious comma alone is refused, and so is one among spaced commas, as in "0,4, 0,5".
    // In "1,2,3" there are two commas and no blank, so it passes.
    if (glued == std::string_view::npos || (commas > 1 && !spaced)) return;
    // Widens from the comma to the whole item for the message: in "0,4, 0,5" it quotes 0,4 and
    // suggests 0.4.
    std::size_t start = glued, end = glued + 1;
    while (start > 0 && value[start - 1] != ',' && !is_blank(value[start - 1])) --start;
    while (end < value.size() && value[end] != ',' && !is_blank(value[end])) ++end;
    std::string decimal(value.substr(start, end - start));
    decimal[glued - start] = '.';
    msg.fail(number, key + " = " + escaped(value) + ": " +
                         escaped(value.substr(start, end - start)) +
                         " looks like a decimal comma; write a decimal with a point (" + decimal +
                         ") and a list with a blank after each comma (0.4, 0.5)");
}

} // namespace

const std::vector<std::string>& model_keys() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names;
        for (const ParameterKey& key : parameter_keys) names.emplace_back(key.name);
        return names;
    }();
    return keys;
}

SweepText parse_sweep_text(std::string_view text, const std::string& name) {
    const Messages msg(name);
    text = without_bom(text);
    SweepText sweep;
    std::map<std::string, int, std::less<>> seen;
    for_each_line(text, [&](int number, std::string_view line) {
        // A # cuts the line wherever it stands, even within a value, so a file name given here
        // cannot contain one.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) return;
        // Only the first = splits the line; later ones belong to the value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            msg.fail(number, "expected KEY = VALUE, found \"" + escaped(line) + "\"");
        const std::string key(trim(line.substr(0, eq)));
        const std::string_view value = trim(line.substr(eq + 1));
        if (key.empty()) msg.fail(number, "no key before the =");
        if (key != "base" && key != "table" && !is_model_key(key))
            msg.fail(number, "unknown key \"" + escaped(key) + "\"; the keys are base, table and " +
                                 key_list());
        // Covers base and table as well as the model keys, so no later line silently replaces an
        // earlier one.
        if (const auto it = seen.find(key); it != seen.end())
            msg.fail(number, key + " is given twice, first on line " + std::to_string(it->second));
        seen.emplace(key, number);

        if (key == "base" || key == "table") {
            if (value.empty()) msg.fail(number, key + " names no file");
            (key == "base" ? sweep.base : sweep.table) = value;
            // Leaves before the value is split at commas, so a file name may contain them.
            return;
        }
        if (value.empty()) msg.fail(number, key + " has no values");
        // Whole-number keys skip this, as no decimal can be meant there.
        if (!is_integer_key(key)) refuse_decimal_commas(key, value, number, msg);
        std::vector<std::string> list;
        std::size_t pos = 0;
        // An item that reaches the value's end is the last. A trailing comma leaves one more,
        // empty item, which value_problem refuses.
        for (;;) {
            const std::size_t end = std::min(value.find(',', pos), value.size());
            const std::string_view item = trim(value.substr(pos, end - pos));
            if (const std::string problem = value_problem(key, item); !problem.empty())
                msg.fail(number, problem + (item.empty() ? " in the list" : ""));
            list.emplace_back(item);
            if (end == value.size()) break;
            pos = end + 1;
        }
        // Key and list are added together, so keys[i] always goes with lists[i].
        sweep.keys.push_back(key);
        sweep.lists.push_back(std::move(list));
    });

    // These checks wait until all lines are read, so the order of lines in the file does not
    // matter.
    if (sweep.base.empty()) msg.fail("no line base = DIR names the folder of the inputs");
    if (!sweep.table.empty() && !sweep.keys.empty())
        msg.fail("give either table = FILE or lists of values, not both");
    if (sweep.table.empty() && sweep.keys.empty())
        msg.fail("no scenarios: give lists of values (theta = 0.4, 0.5) or table = FILE.csv");
    // Testing after each factor stops the product long before it could overflow, and before expand
    // allocates anything. Lists of 1000, 1000 and 2 values pass at 1000000 and fail at 2000000.
    std::size_t count = 1;
    for (const auto& list : sweep.lists) {
        count *= list.size();
        if (count > max_scenarios)
            msg.fail("the lists make more than " + std::to_string(max_scenarios) + " scenarios");
    }
    return sweep;
}

std::vector<std::vector<std::string>> expand(const std::vector<std::vector<std::string>>& lists) {
    // Starts from one scenario without values, which each list then lengthens; starting from none
    // would leave the product empty. Lists {a, b} and {1, 2} give a1, a2, b1, b2.
    std::vector<std::vector<std::string>> scenarios(1);
    for (const auto& list : lists) {
        std::vector<std::vector<std::string>> longer;
        longer.reserve(scenarios.size() * list.size());
        for (const auto& head : scenarios)
            for (const auto& value : list) {
                longer.push_back(head);
                longer.back().push_back(value);
            }
        scenarios = std::move(longer);
    }
    return scenarios;
}

// The first line that is not blank is the header, the others are rows. Unlike in the sweep file, #
// has no special meaning. The base is left empty for the caller to set.
Sweep parse_table_text(std::string_view text, const std::string& name) {
    const Messages msg(name);
    text = without_bom(text); // as a spreadsheet may write it
    Sweep sweep;
    bool header = true;
    for_each_line(text, [&](int number, std::string_view line) {
        // Blank lines are skipped but still counted, so messages give the line as an editor shows
        // it.
        if (trim(line).empty()) return;
        std::vector<std::string> fields = csv_fields(line, number, msg);
        if (header) {
            for (auto key = fields.begin(); key != fields.end(); ++key) {
                if (!is_model_key(*key))
                    msg.fail(number, "unknown key \"" + *key + "\" in the header; the keys are " +
                                         key_list());
                // Searches only the fields before this one, so a key does not match itself and the
                // second of a pair is reported.
                if (std::find(fields.begin(), key, *key) != key)
                    msg.fail(number, *key + " is in the header twice");
            }
            sweep.keys = std::move(fields);
            header = false;
            return;
        }
        // Must come before the values are checked, since that loop uses the same index for fields
        // and keys.
        if (fields.size() != sweep.keys.size())
            msg.fail(number, std::to_string(fields.size()) + " values for " +
                                 std::to_string(sweep.keys.size()) + " keys");
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (const std::string problem = value_problem(sweep.keys[k], fields[k]);
                !problem.empty())
                msg.fail(number, problem);
        // Tested before the row is added, so exactly max_scenarios rows are still accepted.
        if (sweep.scenarios.size() == max_scenarios)
            msg.fail(number, "more than " + std::to_string(max_scenarios) + " scenarios");
        sweep.scenarios.push_back(std::move(fields));
    });
    if (header) msg.fail("no header of keys");
    if (sweep.scenarios.empty()) msg.fail("no scenarios below the header");
    return sweep;
}

std::string read_input_file(const fs::path& file) {
    FileText contents = read_text_file(file.string());
    if (contents.status != FileStatus::ok) throw InputError(read_problem(contents, file.string()));
    // Without a byte-order mark, which would hide the first key of a
    // Parameter.txt from the line a scenario's value replaces.
    if (without_bom(contents.text).size() != contents.text.size()) contents.text.erase(0, 3);
    // The move is needed to avoid a copy: a member of a local object is not moved by a plain
    // return.
    return std::move(contents.text);
}

Sweep read_sweep_file(const fs::path& file) {
    const SweepText text = parse_sweep_text(read_input_file(file), file.string());
    const fs::path dir = file.parent_path();
    Sweep sweep;
    if (!text.table.empty()) {
        // A relative name counts from the sweep file's folder, not the working directory; an
        // absolute one replaces the folder, as path's / does.
        const fs::path table = dir / text.table;
        sweep = parse_table_text(read_input_file(table), table.string());
    } else {
        sweep.keys = text.keys;
        sweep.scenarios = expand(text.lists);
    }
    // Set last, because the table branch assigns the whole Sweep and would wipe an earlier base.
    sweep.base = dir / text.base;
    return sweep;
}

} // namespace olgui::sweep
