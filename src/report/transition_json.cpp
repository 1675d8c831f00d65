#include "report/transition_json.hpp"

#include "report/head_figures.hpp"
#include "report/json_inputs.hpp"
#include "toolbox/version.hpp"

#include <cstdio>
#include <functional>

namespace olgui {

namespace {

using json = nlohmann::ordered_json;

json end(const PathEnd& e) {
    const IterationResult& it = e.it;
    const ConvergenceRecord& c = e.record;
    const int32_t run = c.iterations_run();
    const double gap =
        it.q >= 1 && it.q <= run ? c.gaps[std::size_t(it.q - 1)].largest() : std::nan("");
    return {
        {"folder", e.folder},
        {"parameters", parameters_json(e.par)},
        {"steady_state",
         {{"r", it.prices.r},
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
          {"welfare", it.stats.welfare}}},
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

// The series of `paths`, in their order, with how each is read off a period.
struct Series {
    const char* name;
    std::function<double(const PathPeriod&)> of;
};

const std::vector<Series>& series() {
    static const std::vector<Series> all = {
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
    return all;
}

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
    return out;
}

json cohorts(const TransitionResult& r) {
    json alive = json::array(), born = json::array();
    for (const CohortGain& c : r.alive)
        alive.push_back({{"age", c.when}, {"cev", c.cev}, {"share_gaining", c.share_gaining}});
    for (const CohortGain& c : r.born)
        born.push_back({{"period", c.when}, {"cev", c.cev}, {"share_gaining", c.share_gaining}});
    return {{"alive", std::move(alive)},
            {"born", std::move(born)},
            {"alive_share_gaining", r.alive_share_gaining}};
}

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
        {"seconds", c.seconds},
    };
}

json files(const std::vector<FileDigest>& set) {
    json out = json::object();
    for (const FileDigest& f : set) out[f.name] = {{"digest", f.digest}};
    return out;
}

std::string csv_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

} // namespace

json transition_json(const TransitionView& v, double seconds) {
    return {
        {"format", "olgui-transition"},
        {"format_version", transition_format_version},
        {"program",
         {{"name", "olgui"}, {"version", program_version}, {"revision", source_revision}}},
        {"base", end(v.base)},
        {"reform", end(v.reform)},
        {"periods", v.result.periods},
        {"from", v.result.from},
        {"update", v.update},
        {"assets", asset_choice_name(v.base.par.assets)},
        {"paths", paths(v.result)},
        {"cohorts", cohorts(v.result)},
        {"convergence", convergence(v.result.record)},
        {"files", files(v.files)},
        {"elapsed_seconds", seconds},
    };
}

std::string transition_text(const TransitionView& v, double seconds) {
    return transition_json(v, seconds).dump(2) + "\n";
}

std::string paths_csv(const TransitionResult& r) {
    std::string out = "period";
    for (const Series& s : series()) out += std::string(",") + s.name;
    out += '\n';
    for (std::size_t t = 0; t < r.path.size(); ++t) {
        out += std::to_string(t + 1);
        for (const Series& s : series()) out += "," + csv_number(s.of(r.path[t]));
        out += '\n';
    }
    return out;
}

} // namespace olgui
