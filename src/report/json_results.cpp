/*
 * Turns a RunView, one iteration together with the record of its run, into the results document.
 * Small functions build the sections, results_json joins them in a fixed order, results_text
 * prints the tree and write_results swaps the text in for the file. Nothing is kept between calls.
 * record_of_report takes the report's digest from the file on disk, so the report has to be
 * written before that call, and the record it returns is then handed to write_results.
 * results_keys runs the function behind `results` on default inputs to learn its names.
 */
#include "report/json_results.hpp"

#include "inputs/scenario.hpp"
#include "report/head_figures.hpp"
#include "report/json_inputs.hpp"
#include "toolbox/digest.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/text_file.hpp"
#include "toolbox/version.hpp"

#include <vector>

namespace olgui {

namespace {

// Keys stay in the order written, for a reader who opens the file.
using json = nlohmann::ordered_json;

// The model's arrays count from 1 and JSON arrays from 0, so a(1) becomes element 0. With n = 3
// and a factor of 60, the values 0.01, 0.02 and 0.03 give 0.6, 1.2 and 1.8; n = 0 gives an empty
// array, not null.
template <typename T> json series(const Array<T, 1>& a, int32_t n, double factor = 1) {
    json out = json::array();
    for (int32_t i = 1; i <= n; ++i) out.push_back(factor * double(a(i)));
    return out;
}

// The same conditions as the phases that test the scenario number.
json scenario(const Parameters& p) {
    const bool fixed_prices = prices_given(p.scen);
    const bool fixed_hours = hours_given(p.scen);
    // One flag settles three entries below: the minimum income, the transfers and the UI spending
    // switch together and cannot contradict each other.
    const bool rule = !spending_given(p.scen);
    return {
        {"number", p.scen},
        {"prices", fixed_prices ? "fixed" : "market"},
        {"minimum_income", rule ? "share_of_net_labour_income" : "balances_ui_spending"},
        {"transfers", rule ? "share_of_output" : "fixed"},
        {"hours", fixed_hours ? "fixed" : "chosen"},
        {"ui_spending", rule ? "follows" : "fixed"},
    };
}

// The values of the report's head, computed as the report computes them.
json results(const RunView& r) {
    const Parameters& p = r.par;
    const IterationResult& it = r.it;
    const Aggregates& a = it.agg;
    const Guesses& next = it.next;
    const double ky = reported_capital_output(p, next);
    const double output = reported_output(p, next);
    // Two sets of values stand side by side: r, w, gtr and pen are the prices of this iteration,
    // while kbar, nbar, lbar, tau and wmin come from `next`. An entry added, renamed or moved here
    // also changes what results_keys returns.
    return {
        {"r", it.prices.r},
        {"w", it.prices.w},
        {"ky", ky},
        {"knew", a.knew},
        {"kbar", next.kbar},
        {"nnew", a.nnew},
        {"nbar", next.nbar},
        {"wmin", next.wmin},
        {"ginik", it.gini.ginik},
        {"ginieff", it.gini.ginieff},
        {"giniy", it.gini.giniy},
        {"varcoefl", a.varcoefl},
        {"welfare", it.stats.welfare},
        {"welfare_consumption", it.welfare.consumption},
        {"welfare_leisure", it.welfare.leisure},
        {"welfare_discounted_mass", it.welfare.discounted_mass},
        {"output", output},
        {"gexp", a.gexp},
        {"gexpui", a.gexpui},
        {"gtr", it.prices.gtr},
        {"pen", it.prices.pen},
        {"urate", a.urate},
        {"tau", next.tau},
        {"cagg", a.cagg},
        {"cagg_plus_depreciation", a.cagg + p.del * next.kbar},
        {"lbar", next.lbar},
        {"top_grid_share", it.top.share},
    };
}

json profiles(const Statistics& m) {
    json by_state = json::array();
    // The outer index is the state and the inner one the age: hours_by_state[1][4] is lages(5, 2).
    // Hours are written as stored, without the factor nages that the other profiles get.
    for (int32_t e = 1; e <= ne; ++e) {
        json hours = json::array();
        for (int32_t t = 1; t <= nw; ++t) hours.push_back(m.lages(t, e));
        by_state.push_back(std::move(hours));
    }
    // Sums over the cells of one age, each age of mass 1/60, become averages
    // per member, as in the report.
    return {
        {"consumption", series(m.cage, nages, nages)},     {"wealth", series(m.kage, nages, nages)},
        {"effective_labour", series(m.effage, nw, nages)}, {"hours", series(m.lage, nw)},
        {"hours_by_state", std::move(by_state)},
    };
}

// One value per iteration of the record, null for those not run (yet).
template <typename F> json per_iteration(const ConvergenceRecord& c, F value) {
    // The length is `planned` however many iterations have run, so position q - 1 belongs to
    // iteration q in all these lists. With 5 planned and 3 run, three values are followed by two
    // nulls.
    json out = json::array();
    const auto& gaps = c.gaps;
    for (int32_t q = 1; q <= c.planned; ++q)
        if (q <= c.iterations_run()) {
            // q counts from 1 and the gaps from 0. The callback gets both because the capital is
            // looked up by iteration number, the other figures in the gaps.
            out.push_back(value(q, gaps[static_cast<std::size_t>(q - 1)]));
        } else {
            out.push_back(nullptr);
        }
    return out;
}

// Convergence is judged at q_reported, not at the last iteration run, so that the flag goes with
// the figures written beside it.
json convergence(const ConvergenceRecord& c, int32_t q_reported) {
    using G = const IterationGaps&;
    // A period of 0 or less is written as null. Both arms of such a choice are wrapped in json,
    // since a number and nullptr share no common type.
    const int32_t period = cycle_period(c.kq);
    return {
        {"knew", per_iteration(c, [&](int32_t q, G) { return c.capital(q); })},
        {"gap", per_iteration(c, [](int32_t, G g) { return g.largest(); })},
        {"gaps",
         {{"capital", per_iteration(c, [](int32_t, G g) { return g.capital; })},
          {"labour", per_iteration(c, [](int32_t, G g) { return g.labour; })},
          {"hours", per_iteration(c, [](int32_t, G g) { return g.hours; })},
          {"tau", per_iteration(c, [](int32_t, G g) { return g.tau; })},
          {"wmin", per_iteration(c, [](int32_t, G g) { return g.wmin; })}}},
        {"goods_market", per_iteration(c, [](int32_t, G g) { return g.goods_market; })},
        {"converged", c.converged_at(q_reported)},
        {"tolerance", c.tolerance},
        {"iterations_run", c.iterations_run()},
        {"best_iteration", best_iteration(c)},
        {"cycle_period", period > 0 ? json(period) : json(nullptr)},
        {"damped_after", c.damped_after > 0 ? json(c.damped_after) : json(nullptr)},
        {"floor", c.floor.empty() ? json(nullptr) : json(c.floor)},
    };
}

// An unset tolerance becomes null, which a reader can tell from a tolerance of 0; an empty start
// document becomes null too.
json solve(const SolveMethod& s, AssetChoice assets) {
    return {
        {"assets", asset_choice_name(assets)},
        {"update", update_name(s.update)},
        {"tolerance", s.tolerance ? json(*s.tolerance) : json(nullptr)},
        {"iterations", s.iterations},
        {"start",
         {{"kbar", s.start.kbar},
          {"nbar", s.start.nbar},
          {"lbar", s.start.lbar},
          {"tau", s.start.tau},
          {"wmin", s.start.wmin}}},
        {"start_document", s.start_document.empty() ? json(nullptr) : json(s.start_document)},
    };
}

// Grid and mass are parallel lists cut at the same length, so entry i of one belongs to entry i of
// the other. Income has nk points, as assets do; effective labour has nl.
json distributions(const Grids& g, const Statistics& m) {
    return {
        {"assets", {{"grid", series(g.kgrid, g.nk)}, {"mass", series(m.gk, g.nk)}}},
        {"effective_labour", {{"grid", series(g.xgrid, g.nl)}, {"mass", series(m.gx, g.nl)}}},
        {"income", {{"grid", series(g.ygrid, g.nk)}, {"mass", series(m.gy, g.nk)}}},
    };
}

} // namespace

json results_json(const RunView& r, double seconds, const RunRecord& record) {
    const std::string& fingerprint = r.inputs.fingerprint;
    // Stays null unless the record names a file, so the key `report` is present either way. The
    // value is moved into the document below and must not be read after that.
    json report = nullptr;
    if (!record.report_file.empty())
        report = {{"file", record.report_file}, {"digest", record.report_digest}};
    return {
        {"format", "olgui-results"},
        {"format_version", results_format_version},
        {"program",
         {{"name", "olgui"}, {"version", program_version}, {"revision", source_revision}}},
        {"iteration", r.it.q},
        {"iterations", r.record.planned},
        {"fingerprint", fingerprint.empty() ? json(nullptr) : json(fingerprint)},
        {"complete", record.complete},
        {"report", std::move(report)},
        {"elapsed_seconds", seconds},
        {"scenario", scenario(r.par)},
        {"parameters", parameters_json(r.par)},
        {"results", results(r)},
        {"profiles", profiles(r.it.stats)},
        {"distributions", distributions(r.grid, r.it.stats)},
        {"inputs", inputs_json(r.par, r.grid, r.inputs)},
        {"convergence", convergence(r.record, r.it.q)},
        {"solve", solve(r.inputs.method, r.par.assets)},
    };
}

std::vector<std::string> results_keys() {
    // Taken from the document itself, so that the list cannot drift from it.
    const Parameters par;
    const Grids grid;
    const RunInputs inputs;
    const IterationResult it;
    const ConvergenceRecord record;
    // The RunView holds references, so the five default objects must outlive this call. Their
    // values do not matter, as the names alone are kept.
    const json all = results({par, grid, inputs, it, record});
    std::vector<std::string> keys;
    for (const auto& item : all.items()) keys.push_back(item.key());
    return keys;
}

RunRecord record_of_report(const std::string& report_path, const std::string& report_name,
                           bool complete) {
    const FileText report = read_text_file(report_path);
    RunRecord record;
    record.complete = complete;
    // `complete` is set before this return, so it survives a report that cannot be read; the empty
    // file name then makes results_json write null for the report.
    if (report.status != FileStatus::ok) return record;
    record.report_file = report_name;
    record.report_digest = digest_of(report.text);
    return record;
}

std::string results_text(const RunView& r, double seconds, const RunRecord& record) {
    return results_json(r, seconds, record).dump(2) + "\n";
}

// The text is finished before replace_file is called, so an exception while building it, such as
// the one dump throws on a string that is not valid UTF-8, leaves the file at `path` as it was.
void write_results(const std::string& path, const RunView& r, double seconds,
                   const RunRecord& record) {
    replace_file(path, results_text(r, seconds, record));
}

} // namespace olgui
