/*
 * Writes a transition between two steady states as a JSON document, as CSV tables and as a LaTeX
 * table. Three tables of names paired with accessors, budget_parts, series and cohort_fields,
 * drive the outputs, so a key of the JSON and the matching CSV column share name and order; an
 * entry added there appears in all the places that loop over it. The compensation part of a result
 * is optional: paths and paths_csv add a debt series when it is set, whereas compensation_json and
 * compensation_csv dereference it and need it set.
 */
#include "report/transition_json.hpp"

#include "report/json_inputs.hpp"
#include "toolbox/latex_table.hpp"
#include "toolbox/version.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

namespace olgui {

namespace {

using json = nlohmann::ordered_json;

// What a period's distribution implies besides its capital and
// consumption, as the paths, the period after T and each end show it.
struct Part {
    const char* name;
    // A pointer to member, so that one entry reads any Aggregates: it.agg of a steady state, p.agg
    // of a period or r.after past the path's end.
    double Aggregates::*of;
};

// Built on the first call and kept, so the reference stays valid. Aggregates::wmin goes under
// wmin_implied because the steady state and the paths already have a `wmin`; under the same name
// it would overwrite that value.
const std::vector<Part>& budget_parts() {
    static const std::vector<Part> all = {
        {"nnew", &Aggregates::nnew},         {"lnew", &Aggregates::lnew},
        {"taunew", &Aggregates::taunew},     {"gexpui", &Aggregates::gexpui},
        {"wmin_implied", &Aggregates::wmin}, {"benefits", &Aggregates::benefits},
        {"gexp", &Aggregates::gexp},         {"taxes", &Aggregates::taxes},
    };
    return all;
}

json end(const PathEnd& e) {
    const IterationResult& it = e.it;
    const ConvergenceRecord& c = e.record;
    const int32_t run = c.iterations_run();
    // Iteration q has its gaps at q - 1, so q = 3 reads gaps[2]. Outside 1 to run there is nothing
    // to read, and the NaN taken instead is printed by the JSON library as null.
    const double gap =
        it.q >= 1 && it.q <= run ? c.gaps[std::size_t(it.q - 1)].largest() : std::nan("");
    // These are the guesses the iteration used and the output that goes with its prices, unlike
    // the results document, which takes its guesses and output from `next`. They match the series
    // of the paths, which also read `used`.
    json steady = {{"r", it.prices.r},
                   {"w", it.prices.w},
                   {"kbar", it.used.kbar},
                   {"nbar", it.used.nbar},
                   {"lbar", it.used.lbar},
                   {"tau", it.used.tau},
                   {"wmin", it.used.wmin},
                   {"pen", it.prices.pen},
                   {"gtr", it.prices.gtr},
                   {"output", it.prices.y},
                   {"cagg", it.agg.cagg},
                   {"knew", it.agg.knew},
                   {"welfare", it.stats.welfare},
                   {"welfare_consumption", it.welfare.consumption},
                   {"welfare_discounted_mass", it.welfare.discounted_mass}};
    for (const Part& p : budget_parts()) steady[p.name] = it.agg.*p.of;
    // A copy that can be edited: one key is removed before it is moved into the result.
    json inputs = inputs_json(e.par, e.grid, e.inputs);
    inputs.erase("command_line"); // the transition's, at the top
    return {
        {"folder", e.folder},
        {"fingerprint", e.inputs.fingerprint.empty() ? json(nullptr) : json(e.inputs.fingerprint)},
        {"parameters", parameters_json(e.par)},
        {"inputs", std::move(inputs)},
        {"steady_state", std::move(steady)},
        {"convergence",
         {{"converged", c.converged_at(it.q)},
          {"gap", gap},
          {"tolerance", c.tolerance},
          {"iterations_run", run},
          {"reported", it.q},
          {"start_document", e.start_document.empty() ? json(nullptr) : json(e.start_document)},
          {"update", update_name(e.update)}}},
    };
}

// The series of `paths`, in their order, with how each is read off a
// period: those of the first version, then the parts of the budget.
struct Series {
    std::string name;
    // A std::function, not a member pointer as in Part, because the values sit at different depths
    // of a period and `gap` has to be computed.
    std::function<double(const PathPeriod&)> of;
};

std::vector<Series> make_series() {
    std::vector<Series> all = {
        {"kbar", [](const PathPeriod& p) { return p.used.kbar; }},
        {"nbar", [](const PathPeriod& p) { return p.used.nbar; }},
        {"lbar", [](const PathPeriod& p) { return p.used.lbar; }},
        {"tau", [](const PathPeriod& p) { return p.used.tau; }},
        {"wmin", [](const PathPeriod& p) { return p.prices.wmin; }},
        {"r", [](const PathPeriod& p) { return p.prices.r; }},
        {"w", [](const PathPeriod& p) { return p.prices.w; }},
        {"pen", [](const PathPeriod& p) { return p.prices.pen; }},
        {"gtr", [](const PathPeriod& p) { return p.prices.gtr; }},
        {"output", [](const PathPeriod& p) { return p.prices.y; }},
        {"knew", [](const PathPeriod& p) { return p.agg.knew; }},
        {"cagg", [](const PathPeriod& p) { return p.agg.cagg; }},
        {"gap", [](const PathPeriod& p) { return p.gaps.largest(); }},
        {"goods_market", [](const PathPeriod& p) { return p.goods_market; }},
    };
    // The capture copies the member pointer, so the stored function does not depend on the loop
    // variable. The entry `nnew` then returns p.agg.nnew for whichever period it is given.
    for (const Part& part : budget_parts())
        all.push_back({part.name, [of = part.of](const PathPeriod& p) { return p.agg.*of; }});
    return all;
}

const std::vector<Series>& series() {
    static const std::vector<Series> all = make_series();
    return all;
}

// D_t of t = 1..T, without the debt carried out of the path.
std::vector<double> debt_of_periods(const CompensationOutcome& c) {
    // The list ends with the debt carried out of the path, so it must not be empty. For T = 3 it
    // holds four numbers, of which the first three are returned. The braces still pick the
    // constructor from a range, as iterators do not convert to double.
    return {c.debt.begin(), c.debt.end() - 1};
}

// One array per series instead of one object per period: element i of each belongs to period i +
// 1. Starting from json::object() fixes the type before the first key is set.
json paths(const TransitionResult& r) {
    json out = json::object();
    json period = json::array();
    for (std::size_t t = 0; t < r.path.size(); ++t) period.push_back(t + 1);
    out["period"] = std::move(period);
    for (const Series& s : series()) {
        json values = json::array();
        for (const PathPeriod& p : r.path) values.push_back(s.of(p));
        out[s.name] = std::move(values);
    }
    // Without compensation the key is absent, not null. The debt after the last period is cut off
    // so that the list lines up with the other series.
    if (r.compensation) out["debt"] = debt_of_periods(*r.compensation);
    return out;
}

// Period T + 1, and how far the path's end is from REFORM's steady state.
json arrival(const TransitionResult& r) {
    json after = {{"knew", r.knew_after}, {"cagg", r.after.cagg}};
    for (const Part& p : budget_parts()) after[p.name] = r.after.*p.of;
    const Arrival& a = r.arrival;
    // The comparison is strict: with a tolerance of 0.001 a distance of 0.0009 has arrived and one
    // of 0.001 has not. A NaN distance also counts as not arrived.
    return {{"arrived", a.distance < r.record.tolerance},
            {"distance", a.distance},
            {"decided_by", a.decided_by},
            {"tolerance", r.record.tolerance},
            {"after", std::move(after)}};
}

// The fields of a cohort after the one that names it, as the document and
// the CSV give them.
struct CohortField {
    const char* name;
    double CohortGain::*of;
};

// The order here is the order of the columns in cohorts_csv. Some names differ from their members:
// `welfare` reads `transition`, and `baseline_welfare` reads `baseline`.
constexpr CohortField cohort_fields[] = {
    {"cev", &CohortGain::cev},
    {"share_gaining", &CohortGain::share_gaining},
    {"share_losing", &CohortGain::share_losing},
    {"welfare", &CohortGain::transition},
    {"baseline_welfare", &CohortGain::baseline},
    {"baseline_welfare_consumption", &CohortGain::baseline_consumption},
    {"baseline_welfare_discounted_mass", &CohortGain::baseline_mass},
};

// `by` is the key under which the cohort is named, "age" for those alive and "period" for those
// born; it comes first, before the shared fields.
json cohort_list(const std::vector<CohortGain>& list, const char* by) {
    json out = json::array();
    for (const CohortGain& c : list) {
        json one = {{by, c.when}};
        for (const CohortField& f : cohort_fields) one[f.name] = c.*f.of;
        out.push_back(std::move(one));
    }
    return out;
}

json cohorts(const TransitionResult& r) {
    return {{"alive", cohort_list(r.alive, "age")},
            {"born", cohort_list(r.born, "period")},
            {"alive_share_gaining", r.alive_share_gaining},
            {"alive_share_losing", r.alive_share_losing},
            {"precision", r.precision}};
}

// An unset `end` is written as "running". The gap is that of the reported iteration, or NaN, hence
// null, when `reported` is outside 1 to run; `gaps` holds the whole history.
json convergence(const TransitionRecord& c) {
    const int32_t run = c.iterations_run();
    return {
        {"converged", c.converged()},
        {"end", c.end ? end_name(*c.end) : "running"},
        {"gap",
         c.reported >= 1 && c.reported <= run ? c.gaps[std::size_t(c.reported - 1)] : std::nan("")},
        {"tolerance", c.tolerance},
        {"iterations_run", run},
        {"reported", c.reported},
        {"gaps", c.gaps},
        {"decided_by", c.decided_by},
        {"floor", c.floor.empty() ? json(nullptr) : json(c.floor)},
        {"seconds", c.seconds},
    };
}

// Keyed by file name, so a name that occurs twice keeps the last digest. An empty set gives an
// empty object, not null.
json files(const std::vector<FileDigest>& set) {
    json out = json::object();
    for (const FileDigest& f : set) out[f.name] = {{"digest", f.digest}};
    return out;
}

// Seventeen significant digits are enough for a double to read back unchanged, so 0.1 is written
// as 0.10000000000000001. The longest result has 24 characters, a sign, 17 digits, a point and a
// exponent such as e-308, which fits the buffer.
std::string csv_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// As in the paths, wmin comes from the prices and tau from the guesses used, so the same key can
// be compared between the two.
json long_run(const LongRun& l) {
    return {{"transfer", l.transfer},
            {"payments", l.payments},
            {"present_value", l.present_value},
            {"debt", l.debt},
            {"cev", l.cev},
            {"r", l.prices.r},
            {"w", l.prices.w},
            {"kbar", l.used.kbar},
            {"nbar", l.used.nbar},
            {"lbar", l.used.lbar},
            {"tau", l.used.tau},
            {"wmin", l.prices.wmin},
            {"output", l.prices.y},
            {"knew", l.knew},
            {"welfare", l.welfare},
            {"gap", l.gap},
            {"converged", l.converged},
            {"iterations_run", l.iterations},
            {"solves", l.solves}};
}

} // namespace

// r.compensation must be set. The transfers are matched to the cohorts by position, so its lists
// need at least as many entries as r.alive and r.born.
nlohmann::ordered_json compensation_json(const TransitionResult& r) {
    const CompensationOutcome& c = *r.compensation;
    json alive = json::array(), born = json::array();
    for (std::size_t a = 0; a < r.alive.size(); ++a)
        alive.push_back({{"age", r.alive[a].when},
                         {"transfer", c.alive_transfer[a]},
                         {"cev", r.alive[a].cev},
                         {"share_gaining", r.alive[a].share_gaining}});
    for (std::size_t t = 0; t < r.born.size(); ++t)
        born.push_back({{"period", r.born[t].when},
                        {"transfer", c.born_transfer[t]},
                        {"present_value", c.born_present_value[t]},
                        {"cev", r.born[t].cev},
                        {"share_gaining", r.born[t].share_gaining}});
    // The debt appears twice, here and among the paths, both times without its last entry, which
    // `debt_after` gives.
    return {
        {"efficiency_gain", c.efficiency_gain},
        {"present_value_of_transfers", c.present_value},
        {"share_compensated", c.share_compensated},
        {"alive_miss", c.alive_miss},
        {"gap", c.gap},
        {"alive", std::move(alive)},
        {"born", std::move(born)},
        {"long_run", long_run(c.long_run)},
        {"debt", debt_of_periods(c)},
        {"debt_after", c.debt.back()},
        {"paths", paths(r)},
        {"arrival", arrival(r)},
        {"convergence", convergence(r.record)},
    };
}

// `findings` has three cases. Unset gives complete false, equilibrium null and an empty list; set
// but empty gives complete and equilibrium both true; set with entries gives complete true and
// equilibrium false. An empty list alone therefore does not say that the checks were passed.
json transition_json(const TransitionView& v, double seconds) {
    json d = {
        {"format", "olgui-transition"},
        {"format_version", transition_format_version},
        {"program",
         {{"name", "olgui"}, {"version", program_version}, {"revision", source_revision}}},
        {"command_line", v.command_line},
        {"complete", v.findings.has_value()},
        {"equilibrium", v.findings ? json(v.findings->empty()) : json(nullptr)},
        {"findings", v.findings ? json(*v.findings) : json::array()},
        {"base", end(v.base)},
        {"reform", end(v.reform)},
        {"periods", v.result.periods},
        {"from", v.result.from},
        {"update", v.update},
        {"assets", asset_choice_name(v.base.par.assets)},
        {"paths", paths(v.result)},
        {"arrival", arrival(v.result)},
        {"cohorts", cohorts(v.result)},
    };
    // New keys land after `cohorts`, while a section named like a key above replaces that value in
    // its place. The three keys set after this loop would in turn overwrite a section of the same
    // name.
    for (const auto& [key, value] : v.sections) d[key] = value;
    d["convergence"] = convergence(v.result.record);
    d["files"] = files(v.files);
    d["elapsed_seconds"] = seconds;
    return d;
}

std::string transition_text(const TransitionView& v, double seconds) {
    return transition_json(v, seconds).dump(2) + "\n";
}

std::string paths_csv(const TransitionResult& r) {
    // Null without compensation. The header and the rows both test this pointer, so they have the
    // same number of columns.
    const CompensationOutcome* c = r.compensation ? &*r.compensation : nullptr;
    std::string out = "period";
    for (const Series& s : series()) out += "," + s.name;
    out += c != nullptr ? ",debt\n" : "\n";
    for (std::size_t t = 0; t < r.path.size(); ++t) {
        out += std::to_string(t + 1);
        for (const Series& s : series()) out += "," + csv_number(s.of(r.path[t]));
        if (c != nullptr) out += "," + csv_number(c->debt[t]);
        out += '\n';
    }
    return out;
}

std::string cohorts_csv(const TransitionResult& r) {
    std::string out = "cohort,age,period";
    for (const CohortField& f : cohort_fields) out += std::string(",") + f.name;
    out += '\n';
    auto rows = [&](const std::vector<CohortGain>& list, bool alive) {
        for (const CohortGain& c : list) {
            const std::string when = std::to_string(c.when);
            // The fields that follow bring their own leading comma. A cohort alive at age 5 starts
            // "alive,5," and one born in period 5 starts "born,,5", so the column that does not
            // apply stays empty and the rest line up.
            out += alive ? "alive," + when + "," : "born,," + when;
            for (const CohortField& f : cohort_fields) out += "," + csv_number(c.*f.of);
            out += '\n';
        }
    };
    rows(r.alive, true);
    rows(r.born, false);
    return out;
}

std::string compensation_csv(const TransitionResult& transition,
                             const TransitionResult& compensated) {
    // `compensated` must carry a compensation, and `transition` must have at least as many
    // cohorts, in the same order, because the two gains in a row are paired by position.
    const CompensationOutcome& c = *compensated.compensation;
    std::string out = "cohort,when,transfer,present_value,cev,cev_uncompensated\n";
    // Empty where a number is undefined.
    auto cell = [](double v) { return std::isnan(v) ? std::string() : csv_number(v); };
    auto line = [&](const char* cohort, int32_t when, double transfer, double value, double cev,
                    double before) {
        out += std::string(cohort) + "," + std::to_string(when) + "," + cell(transfer) + "," +
               cell(value) + "," + cell(cev) + "," + cell(before) + "\n";
    };
    // Alive at the reform: a one-time transfer in period 1, its present value.
    for (std::size_t a = 0; a < compensated.alive.size(); ++a) {
        const double transfer = c.alive_transfer[a];
        // The first entry, age 1, takes its present value from the first born cohort's entry. For
        // the older ones a payment made in period 1 needs no discounting, so value and transfer
        // are equal.
        const double value = a == 0 ? c.born_present_value[0] : transfer;
        line("alive", compensated.alive[a].when, transfer, value, compensated.alive[a].cev,
             transition.alive[a].cev);
    }
    for (std::size_t t = 0; t < compensated.born.size(); ++t)
        line("born", compensated.born[t].when, c.born_transfer[t], c.born_present_value[t],
             compensated.born[t].cev, transition.born[t].cev);
    // The long run stands for the cohorts after the path: with 100 periods its row is numbered
    // 101. It has no uncompensated counterpart, so NaN leaves the last cell empty.
    line("after", compensated.periods + 1, c.long_run.transfer, c.long_run.present_value,
         c.long_run.cev, std::nan(""));
    return out;
}

// The last period is always offered, and the test for ascending order drops it where it repeats a
// fixed one or cuts off those beyond it: 60 gives 1, 10, 25, 50, 60, and 25 gives 1, 10, 25. Needs
// at least 1, as cohorts_latex subtracts 1 to get an index.
std::vector<int32_t> latex_born_periods(int32_t periods) {
    std::vector<int32_t> out;
    for (const int32_t t : {1, 10, 25, 50, 100, periods})
        if (t <= periods && (out.empty() || t > out.back())) out.push_back(t);
    return out;
}

std::string cohorts_latex(const TransitionResult& r, const std::vector<std::string>& comments) {
    LatexTable t;
    t.columns = "lrrr";
    t.header = {"Cohort", "Gain", "Better off", "Worse off"};
    t.comments = comments;
    t.comments.push_back("needs \\usepackage{booktabs}");
    // Gains and shares are stored as fractions and shown in percent: a cev of 0.0123 becomes
    // +1.23, with its sign, and a share of 0.456 becomes 46.
    auto row = [](const std::string& name, const CohortGain& c) {
        return std::vector<std::string>{name, latex_number("%+.2f", 100 * c.cev, "\\,\\%"),
                                        latex_number("%.0f", 100 * c.share_gaining, "\\,\\%"),
                                        latex_number("%.0f", 100 * c.share_losing, "\\,\\%")};
    };
    std::vector<std::vector<std::string>> alive, born;
    // Ages beyond the list are left out, which also keeps the index age - 1 inside it.
    for (const int32_t age : latex_alive_ages)
        if (age <= int32_t(r.alive.size()))
            alive.push_back(row("Age " + std::to_string(age) + " at the reform",
                                r.alive[std::size_t(age - 1)]));
    // The gain is left blank here: the result holds shares for all the living together, but no
    // common gain.
    alive.push_back({"All alive at the reform", "",
                     latex_number("%.0f", 100 * r.alive_share_gaining, "\\,\\%"),
                     latex_number("%.0f", 100 * r.alive_share_losing, "\\,\\%")});
    // Choosing the periods from the size of `born` keeps period - 1 in range and makes the last
    // row the last cohort born.
    for (const int32_t period : latex_born_periods(int32_t(r.born.size())))
        born.push_back(
            row("Born in period " + std::to_string(period), r.born[std::size_t(period - 1)]));
    t.groups = {alive, born};
    return latex_tabular(t);
}

} // namespace olgui
