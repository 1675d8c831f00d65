#include "report/json_results.hpp"

#include "driver/parameter_fields.hpp"
#include "equilibrium/grid_end.hpp"
#include "report/head_figures.hpp"
#include "report/json_inputs.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/scenario.hpp"
#include "toolbox/version.hpp"

#include <limits>
#include <vector>

namespace olgui {

namespace {

// Keys stay in the order written, for a reader who opens the file.
using json = nlohmann::ordered_json;

template <typename T> json series(const Array<T, 1>& a, int32_t n, double factor = 1) {
    json out = json::array();
    for (int32_t i = 1; i <= n; ++i) out.push_back(factor * double(a(i)));
    return out;
}

// The same conditions as the phases that test the scenario number.
json scenario(const ModelState& m) {
    const bool fixed_prices = prices_given(m.scen);
    const bool fixed_hours = hours_given(m.scen);
    const bool rule = !spending_given(m.scen);
    return {
        {"number", m.scen},
        {"prices", fixed_prices ? "fixed" : "market"},
        {"minimum_income", rule ? "share_of_net_labour_income" : "balances_ui_spending"},
        {"transfers", rule ? "share_of_output" : "fixed"},
        {"hours", fixed_hours ? "fixed" : "chosen"},
        {"ui_spending", rule ? "follows" : "fixed"},
    };
}

json parameters(const ModelState& m) {
    json p = json::object();
    for (const ParameterField& f : parameter_fields) {
        // The last five keys are read from the file only above scenario 1.
        if (!reads_scenario_keys(m.scen) && parameter_keys[*key_index(f.key)].above_scenario_1)
            break;
        if (f.integer)
            p[std::string(f.key)] = m.*f.integer;
        else
            p[std::string(f.key)] = m.*f.real;
    }
    return p;
}

// The values of the report's head, computed as the report computes them.
json results(const ModelState& m) {
    const double ky = reported_capital_output(m);
    const double output = reported_output(m);
    return {
        {"r", m.r},
        {"w", m.w},
        {"ky", ky},
        {"knew", m.knew},
        {"kbar", m.kbar},
        {"nnew", m.nnew},
        {"nbar", m.nbar},
        {"wmin", m.wmin},
        {"ginik", m.ginik},
        {"ginieff", m.ginieff},
        {"giniy", m.giniy},
        {"varcoefl", m.varcoefl},
        {"welfare", m.welfare},
        {"welfare_consumption", m.welfare_consumption},
        {"welfare_leisure", m.welfare_leisure},
        {"output", output},
        {"gexp", m.gexp},
        {"gexpui", m.gexpui},
        {"gtr", m.gtr},
        {"pen", m.pen},
        {"urate", m.urate},
        {"tau", m.tau},
        {"cagg", m.cagg},
        {"cagg_plus_depreciation", m.cagg + m.del * m.kbar},
        {"lbar", m.lbar},
        {"top_grid_share", grid_end(m).share},
    };
}

json profiles(const ModelState& m) {
    constexpr int32_t ne = ModelState::ne, nw = ModelState::nw, nages = ModelState::nages;
    json by_state = json::array();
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
template <typename F> json per_iteration(const ModelState& m, F value) {
    json out = json::array();
    const auto& gaps = m.convergence.gaps;
    for (int32_t q = 1; q <= m.nq; ++q)
        if (q <= m.convergence.iterations_run()) {
            out.push_back(value(q, gaps[static_cast<std::size_t>(q - 1)]));
        } else {
            out.push_back(nullptr);
        }
    return out;
}

json convergence(const ModelState& m) {
    using G = const IterationGaps&;
    const int32_t period = cycle_period(capital_record(m));
    return {
        {"knew", per_iteration(m, [&](int32_t q, G) { return m.kq(q); })},
        {"gap", per_iteration(m, [](int32_t, G g) { return g.largest(); })},
        {"gaps",
         {{"capital", per_iteration(m, [](int32_t, G g) { return g.capital; })},
          {"labour", per_iteration(m, [](int32_t, G g) { return g.labour; })},
          {"hours", per_iteration(m, [](int32_t, G g) { return g.hours; })},
          {"tau", per_iteration(m, [](int32_t, G g) { return g.tau; })},
          {"wmin", per_iteration(m, [](int32_t, G g) { return g.wmin; })}}},
        {"goods_market", per_iteration(m, [](int32_t, G g) { return g.goods_market; })},
        {"converged", m.convergence.converged_at(m.q)},
        {"tolerance", m.convergence.tolerance},
        {"iterations_run", m.convergence.iterations_run()},
        {"best_iteration", best_iteration(m.convergence)},
        {"cycle_period", period > 0 ? json(period) : json(nullptr)},
    };
}

json distributions(const ModelState& m) {
    return {
        {"assets", {{"grid", series(m.kgrid, m.nk)}, {"mass", series(m.gk, m.nk)}}},
        {"effective_labour", {{"grid", series(m.xgrid, m.nl)}, {"mass", series(m.gx, m.nl)}}},
        {"income", {{"grid", series(m.ygrid, m.nk)}, {"mass", series(m.gy, m.nk)}}},
    };
}

} // namespace

int32_t best_iteration(const ConvergenceRecord& c) {
    int32_t best = 0;
    double best_gap = std::numeric_limits<double>::infinity();
    for (int32_t q = 1; q <= c.iterations_run(); ++q)
        if (const double gap = c.gaps[static_cast<std::size_t>(q - 1)].largest(); gap <= best_gap) {
            best_gap = gap;
            best = q;
        }
    return best;
}

json results_json(const ModelState& m, double seconds, const RunRecord& record) {
    json report = nullptr;
    if (!record.report_file.empty())
        report = {{"file", record.report_file}, {"digest", record.report_digest}};
    return {
        {"format", "olgui-results"},
        {"format_version", results_format_version},
        {"program",
         {{"name", "olgui"}, {"version", program_version}, {"revision", source_revision}}},
        {"iteration", m.q},
        {"iterations", m.nq},
        {"fingerprint", m.fingerprint.empty() ? json(nullptr) : json(m.fingerprint)},
        {"complete", record.complete},
        {"report", std::move(report)},
        {"elapsed_seconds", seconds},
        {"scenario", scenario(m)},
        {"parameters", parameters(m)},
        {"results", results(m)},
        {"profiles", profiles(m)},
        {"distributions", distributions(m)},
        {"inputs", inputs_json(m)},
        {"convergence", convergence(m)},
    };
}

std::string results_text(const ModelState& m, double seconds, const RunRecord& record) {
    return results_json(m, seconds, record).dump(2) + "\n";
}

void write_results(const std::string& path, const ModelState& m, double seconds,
                   const RunRecord& record) {
    replace_file(path, results_text(m, seconds, record));
}

} // namespace olgui
