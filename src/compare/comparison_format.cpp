// The three forms of a comparison: the table, CSV and JSON.
#include "compare/comparison_format.hpp"
#include "compare/value_text.hpp"
#include "toolbox/latex_table.hpp"

#include <nlohmann/json.hpp>

namespace olgui::compare {

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to its source file. The text and JSON forms carry the note, the
// CSV and LaTeX ones do not.
const char* const cev_note =
    "The gain compares the steady states for a newborn; it is not the welfare of the "
    "generations alive during a transition from one economy to the other.";

namespace {

// Quotes only where a comma, a quote or a line break would upset the columns, and doubles inner
// quotes: a "b", c becomes "a ""b"", c".
std::string csv_quoted(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

// Takes a fraction: 0.0123 is printed as "+1.23 %". NaN and infinity both become "undefined".
std::string percent(double cev) {
    return std::isfinite(cev) ? shown(100 * cev, "%+.4g") + " %" : std::string("undefined");
}

// Each format gets all five strings; printf ignores surplus arguments, so a format may use fewer
// but must not ask for more than five.
std::string line(const char* format, const std::string& a, const std::string& b,
                 const std::string& c, const std::string& d = "", const std::string& e = "") {
    // snprintf stops at 239 characters, and a line cut there loses its newline too. The formats
    // here stay far below that with ordinary labels and numbers.
    char buf[240];
    std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str());
    return buf;
}

// Shared by the heading and the value rows, which is what keeps them aligned. A text wider than
// its column is not cut but pushes the rest to the right.
constexpr const char* columns = "%-24s %16s %16s %16s %10s\n";

// Sets the gain on the documents' grids above that on the finer ones. The words "twice as fine"
// are fixed, so they hold only if the Refined was made with doubled grids.
std::string refined_text(const Refined& r, double given_cev) {
    std::string out = line("  %-20s %6s %6s  %s\n", "grids", "nk", "nl", "gain");
    out += line("  %-20s %6s %6s  %s\n", "as given", std::to_string(r.given_nk),
                std::to_string(r.given_nl), percent(given_cev));
    out += line("  %-20s %6s %6s  %s\n", "twice as fine", std::to_string(r.nk),
                std::to_string(r.nl), percent(r.cev));
    // Names whichever solves missed the tolerance; when both did, the line ends "; the base and
    // the reform did not meet it)".
    std::string missed;
    if (!r.base_converged) missed = "the base";
    if (!r.reform_converged) missed += (missed.empty() ? "" : " and ") + std::string("the reform");
    out += "  (both solved again to a tolerance of " + shown(r.tolerance, "%g") + ", gaps " +
           shown(r.base_gap, "%.1e") + " and " + shown(r.reform_gap, "%.1e") +
           (missed.empty() ? ")" : "; " + missed + " did not meet it)") + "\n";
    return out;
}

} // namespace

std::string comparison_text(const Comparison& c) {
    std::string out = line(columns, "", "base", "reform", "difference", "relative");
    // The relative change is shown in percent, so 2 against 2.5 gives "+25 %"; a base of 0 or a
    // missing value gives "-".
    for (const Row& r : c.rows)
        out += line(columns, r.label, shown(r.base), shown(r.reform), shown(r.difference()),
                    std::isfinite(r.relative()) ? shown(100 * r.relative(), "%+.3g") + " %" : "-");
    out += "\n";
    if (c.differing.empty()) {
        out += "the inputs are the same\n";
    } else {
        out += line("%-24s %16s %16s\n", "inputs that differ", "base", "reform");
        // Ten digits rather than the default of shown(), so that inputs lying close together can
        // still be told apart.
        for (const Difference& d : c.differing)
            out +=
                line("%-24s %16s %16s\n", d.key, shown(d.base, "%.10g"), shown(d.reform, "%.10g"));
    }
    out += "\nbase:   " + c.base + "\nreform: " + c.reform + "\n\n";
    out += "consumption-equivalent variation of newborns: " + percent(c.cev) + "\n";
    if (c.refined) out += refined_text(*c.refined, c.cev);
    out += std::string(cev_note) + "\n";
    return out;
}

// Every row has the five fields of the heading, empty ones included; a new kind of row must keep
// its commas to match.
std::string comparison_csv(const Comparison& c) {
    std::string out = "quantity,base,reform,difference,relative_difference\n";
    for (const Row& r : c.rows)
        out += csv_quoted(r.key) + "," + exact(r.base) + "," + exact(r.reform) + "," +
               exact(r.difference()) + "," + exact(r.relative()) + "\n";
    for (const Difference& d : c.differing) {
        // A temporary Row, made to reuse its difference and relative change, with the same rule
        // for a base of 0.
        const Row r{d.key, d.key, d.base, d.reform};
        out += "parameters." + csv_quoted(d.key) + "," + exact(d.base) + "," + exact(d.reform) +
               "," + exact(r.difference()) + "," + exact(r.relative()) + "\n";
    }
    out += "cev,,," + exact(c.cev) + ",\n";
    if (c.refined) {
        const Refined& r = *c.refined;
        // The gaps belong to the two solves, so they stand in the base and reform columns, while
        // the gain stands under difference.
        out += "gap_refined," + exact(r.base_gap) + "," + exact(r.reform_gap) + ",,\n";
        out += "cev_refined,,," + exact(r.cev) + ",\n";
    }
    return out;
}

// ordered_json writes the keys in the order they are added here, where plain json would sort them.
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
    // Started as an array, so that with no differing inputs the document holds [] and not null.
    json differing = json::array();
    for (const Difference& d : c.differing)
        differing.push_back(
            {{"key", d.key}, {"base", number(d.base)}, {"reform", number(d.reform)}});
    json doc = {{"base", c.base},
                {"reform", c.reform},
                {"rows", std::move(rows)},
                {"inputs_differing", std::move(differing)},
                {"cev", number(c.cev)}};
    // The key "refined" is left out altogether when no finer solve was made, so a reader must test
    // for it.
    if (c.refined) {
        const Refined& r = *c.refined;
        doc["refined"] = {
            {"nk", r.nk},
            {"nl", r.nl},
            {"tolerance", r.tolerance},
            {"cev", number(r.cev)},
            {"converged", {{"base", r.base_converged}, {"reform", r.reform_converged}}},
            {"gap", {{"base", number(r.base_gap)}, {"reform", number(r.reform_gap)}}}};
    }
    doc["note"] = cev_note;
    // Of the four forms only this one carries the warnings; the others leave them to the caller.
    doc["warnings"] = c.warnings;
    return doc.dump(2) + "\n";
}

// Builds up to three groups of rows: head values, differing inputs, and the gain. Each row has
// five cells to match the column string "lrrrr", with "" where a column does not apply.
std::string comparison_latex(const Comparison& c) {
    LatexTable t;
    t.columns = "lrrrr";
    t.header = {"", "Base", "Reform", "Difference", "Relative"};
    t.comments = {"olgui compare: base " + c.base + ", reform " + c.reform,
                  "needs \\usepackage{booktabs}"};
    std::vector<std::vector<std::string>> rows;
    for (const Row& r : c.rows)
        rows.push_back({latex_text(r.label), latex_number("%.4g", r.base),
                        latex_number("%.4g", r.reform), latex_number("%.4g", r.difference()),
                        latex_number("%+.3g", 100 * r.relative(), "\\,\\%")});
    t.groups.push_back(rows);
    // The group was added from a named vector, so `rows` can be emptied and filled again for the
    // next one.
    rows.clear();
    for (const Difference& d : c.differing)
        rows.push_back({latex_text(d.key), latex_number("%.10g", d.base),
                        latex_number("%.10g", d.reform), "", ""});
    // With equal inputs the group is left out rather than added empty.
    if (!rows.empty()) t.groups.push_back(rows);
    // In percent here, as in the text form, while CSV and JSON give the fraction.
    rows = {{"Gain of newborns (consumption)", "", "", latex_number("%+.4g", 100 * c.cev, "\\,\\%"),
             ""}};
    if (c.refined)
        rows.push_back({"\\quad on grids " + std::to_string(c.refined->nk) + " $\\times$ " +
                            std::to_string(c.refined->nl),
                        "", "", latex_number("%+.4g", 100 * c.refined->cev, "\\,\\%"), ""});
    t.groups.push_back(rows);
    return latex_tabular(t);
}

} // namespace olgui::compare
