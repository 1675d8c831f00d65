#include "compare/comparison.hpp"

#include "compare/welfare_gain.hpp"
#include "toolbox/input_error.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace olgui::compare {

namespace {

constexpr double undefined = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t ages = 60, states = 5;

// The head values of the report, in its order, with the welfare parts.
struct Head {
    const char* key;
    const char* label;
};
constexpr Head head[] = {
    {"r", "r"},
    {"w", "w"},
    {"ky", "k/y"},
    {"knew", "knew"},
    {"output", "output"},
    {"tau", "tau"},
    {"urate", "urate"},
    {"ginik", "gini wealth"},
    {"ginieff", "gini effective labour"},
    {"giniy", "gini net labour income"},
    {"welfare", "welfare"},
    {"welfare_consumption", "welfare consumption"},
    {"welfare_leisure", "welfare leisure"},
    {"gexpui", "gexpui"},
    {"gtr", "gtr"},
    {"pen", "pen"},
    {"wmin", "wmin"},
    {"lbar", "average hours"},
};

double get(const std::map<std::string, double>& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? undefined : it->second;
}

// The shortest text that reads back to the same double; empty if undefined.
std::string exact(double x) {
    if (!std::isfinite(x)) return "";
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
    return std::string(buf, end);
}

std::string shown(double x, const char* format = "%.6g") {
    if (!std::isfinite(x)) return "-";
    char buf[40];
    std::snprintf(buf, sizeof buf, format, x);
    return buf;
}

std::string csv_quoted(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

} // namespace

const char* const cev_note =
    "The gain compares the steady states for a newborn; it is not the welfare of the "
    "generations alive during a transition from one economy to the other.";

double Row::relative() const {
    return base == 0 ? undefined : (reform - base) / std::abs(base);
}

constexpr const char* utility_keys[] = {"s", "gam0", "gam1", "b"};

bool same_utility(const Economy& base, const Economy& reform) {
    for (const char* key : utility_keys)
        if (!(get(base.parameters, key) == get(reform.parameters, key))) return false;
    return true;
}

double welfare_gain(const Economy& base, const Economy& reform) {
    if (!same_utility(base, reform)) return undefined;
    Baseline b;
    b.s = get(base.parameters, "s");
    b.b = get(base.parameters, "b");
    b.newborn_mass = newborn_mass(get(base.parameters, "ur"), ages, states);
    b.welfare = get(base.results, "welfare");
    b.consumption = get(base.results, "welfare_consumption");
    b.leisure = get(base.results, "welfare_leisure");
    return consumption_equivalent(b, get(reform.results, "welfare"), ages);
}

Comparison compare_economies(const Economy& base, const Economy& reform) {
    for (const char* key : utility_keys) {
        const double a = get(base.parameters, key), b = get(reform.parameters, key);
        if (!(a == b))
            throw InputError(std::string("the utilities differ, so welfare cannot be compared: ") +
                             key + " is " + exact(a) + " in " + base.source + " and " + exact(b) +
                             " in " + reform.source);
    }
    Comparison c;
    c.base = base.source;
    c.reform = reform.source;
    for (const Head& h : head)
        c.rows.push_back({h.key, h.label, get(base.results, h.key), get(reform.results, h.key)});
    c.cev = welfare_gain(base, reform);
    for (const Economy* e : {&base, &reform}) {
        if (e->complete == false)
            c.warnings.push_back(e->source + " is of a run that had not ended: iteration " +
                                 std::to_string(e->iteration) +
                                 ", the last it finished, not an end result (the smallest gap "
                                 "so far was that of iteration " +
                                 std::to_string(e->best_iteration) + ")");
        else if (e->converged == false)
            c.warnings.push_back(e->source + " did not converge: its welfare is not that of an "
                                             "equilibrium");
        if (e->report_differs)
            c.warnings.push_back(e->source +
                                 ": the report it names beside it is not that of its iteration "
                                 "(a later run, or one stopped between the two files)");
    }
    return c;
}

std::string comparison_text(const Comparison& c) {
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line, "%-24s %16s %16s %16s %10s\n", "", "base", "reform",
                  "difference", "relative");
    out += line;
    for (const Row& r : c.rows) {
        std::snprintf(line, sizeof line, "%-24s %16s %16s %16s %10s\n", r.label.c_str(),
                      shown(r.base).c_str(), shown(r.reform).c_str(), shown(r.difference()).c_str(),
                      std::isfinite(r.relative())
                          ? (shown(100 * r.relative(), "%+.3g") + " %").c_str()
                          : "-");
        out += line;
    }
    out += "\nbase:   " + c.base + "\nreform: " + c.reform + "\n\n";
    out += "consumption-equivalent variation of newborns: " +
           (std::isfinite(c.cev) ? shown(100 * c.cev, "%+.4g") + " %" : std::string("undefined")) +
           "\n";
    out += std::string(cev_note) + "\n";
    return out;
}

std::string comparison_csv(const Comparison& c) {
    std::string out = "quantity,base,reform,difference,relative_difference\n";
    for (const Row& r : c.rows)
        out += csv_quoted(r.key) + "," + exact(r.base) + "," + exact(r.reform) + "," +
               exact(r.difference()) + "," + exact(r.relative()) + "\n";
    out += "cev,,," + exact(c.cev) + ",\n";
    return out;
}

std::string comparison_json(const Comparison& c) {
    using json = nlohmann::ordered_json;
    json rows = json::array();
    // A value that is not a number is null, as in the results document.
    auto number = [](double x) { return std::isfinite(x) ? json(x) : json(nullptr); };
    for (const Row& r : c.rows)
        rows.push_back({{"quantity", r.key},
                        {"base", number(r.base)},
                        {"reform", number(r.reform)},
                        {"difference", number(r.difference())},
                        {"relative_difference", number(r.relative())}});
    const json doc = {{"base", c.base},       {"reform", c.reform}, {"rows", std::move(rows)},
                      {"cev", number(c.cev)}, {"note", cev_note},   {"warnings", c.warnings}};
    return doc.dump(2) + "\n";
}

} // namespace olgui::compare
