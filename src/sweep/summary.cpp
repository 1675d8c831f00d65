/*
 * Turns the scenarios of a sweep into CSV text, one row each in the order given, and counts how
 * their runs ended. build_summary takes one of two layouts: steady states, whose rows read_row
 * fills from the results a scenario folder holds, or transitions, whose cells come from the
 * outcome that check_scenario hands back. Both share the leading columns and close with the
 * message. Header and rows are built by separate code, so a new column has to go into both at the
 * same place. Cells without a value stay empty, which keeps every row as wide as the header.
 */
#include "sweep/summary.hpp"

#include "compare/comparison.hpp"
#include "inputs/exit_status.hpp"
#include "inputs/run_choice.hpp"
#include "sweep/finished.hpp"
#include "toolbox/number_text.hpp"
#include "toolbox/text_file.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace olgui::sweep {

namespace {

using nlohmann::json;

// The results of a finished run, or a reason why there are none.
struct Row {
    std::string status;
    std::vector<std::string> results;
    std::string message;
    Outcome outcome = Outcome::not_run;
    std::vector<std::string> later;          // the columns after the message
    std::optional<compare::Economy> economy; // of a finished run
    std::string top_grid_share;              // after the gain against the first
};

// Results that came later, after kq_change; the message stays last.
const std::vector<std::string>& later_results() {
    static const std::vector<std::string> keys = {"welfare_consumption", "welfare_leisure"};
    return keys;
}

// A key that is absent or holds something other than a number gives an empty cell, so results
// without that key still make a full row.
std::string result_text(const json& results, const std::string& key) {
    const auto it = results.find(key);
    return it != results.end() && it->is_number() ? csv_number(it->get<double>()) : "";
}

// The last change of the capital stock, kq(N) - kq(N-1): near zero when
// the iterations have settled.
std::string last_change(const json& doc) {
    // Stays null unless the series is there as an array. With knew ending in 2.5, 2.75 the cell is
    // 0.25; a series of one entry has no change to show and gives an empty cell.
    const json* knew = nullptr;
    if (const auto c = doc.find("convergence"); c != doc.end() && c->is_object())
        if (const auto k = c->find("knew"); k != c->end() && k->is_array()) knew = &*k;
    if (!knew || knew->size() < 2) return "";
    const json& last = (*knew)[knew->size() - 1];
    const json& before = (*knew)[knew->size() - 2];
    if (!last.is_number() || !before.is_number()) return "";
    return csv_number(last.get<double>() - before.get<double>());
}

// Whether the reported iteration met the tolerance, and its gap.
std::vector<std::string> convergence_columns(const json& doc) {
    // Both cells exist from the start, so each early return still fills the two columns.
    std::vector<std::string> out(2);
    const auto c = doc.find("convergence");
    const auto q = doc.find("iteration");
    if (c == doc.end() || !c->is_object()) return out;
    if (const auto v = c->find("converged"); v != c->end() && v->is_boolean())
        out[0] = v->get<bool>() ? "true" : "false";
    const auto gap = c->find("gap");
    if (q != doc.end() && q->is_number_integer() && gap != c->end() && gap->is_array()) {
        // The iteration counts from 1 and the array from 0: iteration 3 reads gap[2]. Testing i >=
        // 1 before the cast keeps zero or a negative number from becoming a huge index.
        const auto i = q->get<std::int64_t>();
        if (i >= 1 && std::size_t(i) <= gap->size() && (*gap)[std::size_t(i - 1)].is_number())
            out[1] = csv_number((*gap)[std::size_t(i - 1)].get<double>());
    }
    return out;
}

// A row holds results only when the scenario passes the check of a
// finished run; else its status column says why it has none.
Row read_row(const Scenario& s) {
    Completion c = check_scenario(s);
    Row row;
    row.status = std::move(c.status);
    row.message = std::move(c.message);
    row.outcome = c.outcome;
    // The vectors stay empty here; build_summary widens them with empty cells.
    if (c.outcome != Outcome::finished) return row;
    // The order of these pushes is the order of the header in build_summary: the main results,
    // then kq_change, converged and gap.
    for (const auto& key : summary_results())
        row.results.push_back(result_text(c.results["results"], key));
    row.results.push_back(last_change(c.results));
    for (auto& v : convergence_columns(c.results)) row.results.push_back(std::move(v));
    for (const auto& key : later_results())
        row.later.push_back(result_text(c.results["results"], key));
    row.top_grid_share = result_text(c.results["results"], "top_grid_share");
    row.economy = compare::economy_of(c.results, (s.dir / files::results).string());
    return row;
}

// The ages at the reform whose gains a summary of transitions shows.
constexpr std::array<int32_t, 4> summary_ages = {1, 20, 40, 60};

// A summary of transitions: after the status, how the path ended and who
// gains, then the message.
std::vector<std::string> transition_columns() {
    // These 13 names stand in the same order as the cells of transition_cells; a change to one
    // list needs the same change to the other.
    std::vector<std::string> columns = {"verdict",         "equilibrium", "gap",
                                        "path_iterations", "seconds",     "cev_born_last"};
    for (const int32_t age : summary_ages) columns.push_back("cev_age_" + std::to_string(age));
    columns.push_back("alive_share_gaining");
    columns.insert(columns.end(), {"efficiency_gain", "compensation_verdict"});
    return columns;
}

std::vector<std::string> transition_cells(const compare::TransitionOutcome& o) {
    // Three states: empty when the outcome does not say, else yes or no.
    const std::string equilibrium = !o.equilibrium ? "" : *o.equilibrium ? "yes" : "no";
    std::vector<std::string> cells = {o.end,
                                      equilibrium,
                                      csv_number(o.gap),
                                      std::to_string(o.iterations_run),
                                      csv_number(o.seconds),
                                      o.born.empty() ? "" : csv_number(o.born.back())};
    for (const int32_t age : summary_ages) cells.push_back(csv_number(o.alive_gain(age)));
    cells.push_back(csv_number(o.alive_share_gaining));
    cells.insert(cells.end(), {csv_number(o.efficiency_gain), o.compensation_end});
    return cells;
}

// The first columns of every summary: the index, the swept keys and the status.
std::string header_start(const std::vector<std::string>& keys) {
    std::string out = "index";
    for (const auto& key : keys) out += "," + csv_field(key);
    return out + ",status";
}

void count(SummaryCounts& counts, Outcome outcome, const std::string& status) {
    if (outcome == Outcome::finished) {
        ++counts.finished;
        // Adds 1 when the status text is that of a missed tolerance. Such a run counts as finished
        // as well, so the two counts overlap.
        counts.short_of_tolerance += status == std::to_string(exit_tolerance_missed);
    } else if (outcome == Outcome::failed) {
        ++counts.failed;
    } else {
        // Takes whatever is neither finished nor failed. A pending row of steady states lands
        // here, since a fresh Row starts as not_run.
        ++counts.missing;
    }
}

Summary transition_summary(const std::vector<std::string>& keys,
                           const std::vector<std::vector<std::string>>& values,
                           const std::vector<Scenario>& scenarios,
                           const std::vector<bool>& pending) {
    Summary summary;
    std::string& out = summary.text;
    out = header_start(keys);
    const std::vector<std::string> columns = transition_columns();
    for (const auto& column : columns) out += "," + column;
    out += ",message\n";
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        Completion c;
        // A pending scenario's folder is not looked at, so results of an earlier run cannot show
        // up in its row. An empty `pending` marks none.
        if (i < pending.size() && pending[i])
            c.message = pending_message;
        else
            c = check_scenario(scenarios[i]);
        count(summary.counts, c.outcome, c.status);
        // A scenario without a finished run gets as many empty cells as there are columns, which
        // keeps the message under its heading.
        std::vector<std::string> cells = c.outcome == Outcome::finished
                                             ? transition_cells(c.transition)
                                             : std::vector<std::string>(columns.size());
        out += std::to_string(scenarios[i].index);
        for (const auto& v : values[i]) out += "," + csv_field(v);
        out += "," + c.status;
        for (const auto& cell : cells) out += "," + csv_field(cell);
        out += "," + csv_field(c.message) + "\n";
    }
    return summary;
}

} // namespace

int32_t recorded_iterations(const std::filesystem::path& dir) {
    const FileText text = read_text_file((dir / files::results).string());
    if (text.status != FileStatus::ok) return 0;
    // The false turns exceptions off: broken JSON comes back as a discarded value, which is no
    // object and so gives 0 below.
    const json doc = json::parse(text.text, nullptr, false);
    if (!doc.is_object()) return 0;
    const auto it = doc.find("iterations");
    return it != doc.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
}

const std::vector<std::string>& summary_results() {
    static const std::vector<std::string> keys = {"r",     "w",       "knew",  "kbar",    "nnew",
                                                  "wmin",  "tau",     "ginik", "ginieff", "giniy",
                                                  "urate", "welfare", "gexp"};
    return keys;
}

std::string csv_field(std::string_view text) {
    // Blanks at the ends force quotes because some readers trim bare fields. An empty text stays
    // bare, and that test comes first because front and back need at least one character.
    const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside is doubled: a,"b" becomes "a,""b""".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csv_number(double value) {
    return std::isfinite(value) ? shortest_text(value) : "";
}

Summary build_summary(const std::vector<std::string>& keys,
                      const std::vector<std::vector<std::string>>& values,
                      const std::vector<Scenario>& scenarios, const std::vector<bool>& pending) {
    // The first scenario decides the layout for the whole file, so a list must not mix steady
    // states and transitions.
    if (!scenarios.empty() && !scenarios.front().transition_base.empty())
        return transition_summary(keys, values, scenarios, pending);
    Summary summary;
    std::string& out = summary.text;
    out = header_start(keys);
    for (const auto& key : summary_results()) out += "," + key;
    out += ",kq_change,converged,gap";
    for (const auto& key : later_results()) out += "," + key;
    out += ",cev_vs_first,top_grid_share,message\n";

    // The 13 main results plus kq_change, converged and gap: 16 cells.
    const std::size_t width = summary_results().size() + 3;
    std::optional<compare::Economy> first; // the welfare gains are against it
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        Row row;
        if (i < pending.size() && pending[i])
            row.message = pending_message;
        else
            row = read_row(scenarios[i]);
        // Set from the first scenario alone. If that one has no finished results, cev_vs_first
        // stays empty in the whole file; no later scenario takes its place as the reference.
        if (i == 0) first = row.economy;
        count(summary.counts, row.outcome, row.status);
        // Pads a row without results to the full 16 cells; a finished row already has them.
        row.results.resize(width);
        out += std::to_string(scenarios[i].index);
        for (const auto& v : values[i]) out += "," + csv_field(v);
        out += "," + row.status;
        // Joined without csv_field, since these cells are numbers, true, false or empty and need
        // no quotes.
        for (const auto& r : row.results) out += "," + r;
        row.later.resize(later_results().size());
        for (const auto& r : row.later) out += "," + r;
        out += "," + (first && row.economy ? csv_number(compare::welfare_gain(*first, *row.economy))
                                           : std::string());
        out += "," + row.top_grid_share;
        out += "," + csv_field(row.message) + "\n";
    }
    return summary;
}

} // namespace olgui::sweep
