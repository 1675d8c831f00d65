#include "app/calibration_document.hpp"

#include "toolbox/version.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace olgui {

namespace {

using json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so a value that is not finite becomes null.
json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

json numbers(const std::vector<double>& values) {
    json out = json::array();
    for (const double v : values) out.push_back(number(v));
    return out;
}

json evaluations(const CalibrationSummary& s) {
    json out = json::array();
    // Only a started_from above 0 is written as a number; 0 becomes null.
    for (const Evaluation& e : s.evaluations)
        out.push_back({
            {"free", numbers(e.free)},
            {"reached", numbers(e.reached)},
            {"errors", numbers(e.errors)},
            {"gap", number(e.gap)},
            {"steady_state_converged", e.steady},
            {"iterations", e.iterations},
            {"started_from", e.started_from > 0 ? json(e.started_from) : json(nullptr)},
            {"seconds", e.seconds},
        });
    return out;
}

json jacobian(const CalibrationRecord& r) {
    const CalibrationOptions& o = r.options;
    const CalibrationSummary& s = r.summary;
    json rows = json::array(), columns = json::array(), values = json::array();
    for (const Target& t : o.targets) rows.push_back(t.name);
    for (const FreeKey& f : o.free) columns.push_back(f.key);
    // The matrix is stored row by row, a row for each target and a column for each free key: with
    // 2 keys, target 1 and key 0 are at index 1 * 2 + 0 = 2. When its size is not n * n, as when
    // it is empty, the table keeps its shape and holds nulls. The index stays in range only if
    // there are no more targets than free keys.
    const std::size_t n = o.free.size();
    for (std::size_t i = 0; i < o.targets.size(); ++i) {
        json row = json::array();
        for (std::size_t j = 0; j < n; ++j)
            row.push_back(s.jacobian.size() == n * n ? number(s.jacobian[i * n + j])
                                                     : json(nullptr));
        values.push_back(std::move(row));
    }
    json alike = json::array();
    for (const std::string& k : s.alike) alike.push_back(k);
    return {{"rows", rows},
            {"columns", columns},
            {"values", values},
            {"from", s.jacobian_from},
            {"condition_number", number(s.condition)},
            {"alike", alike}};
}

} // namespace

std::string calibration_text(const CalibrationRecord& r, double seconds) {
    const CalibrationOptions& o = r.options;
    const CalibrationSummary& s = r.summary;
    const Evaluation& best = s.closest();
    json free = json::array(), targets = json::array();
    for (std::size_t j = 0; j < o.free.size(); ++j)
        free.push_back({{"key", o.free[j].key},
                        {"lower", o.free[j].lower},
                        {"upper", o.free[j].upper},
                        {"value", best.free[j]}});
    for (std::size_t i = 0; i < o.targets.size(); ++i)
        targets.push_back({{"name", o.targets[i].name},
                           {"wanted", o.targets[i].wanted},
                           {"reached", number(r.final_run.reached[i])},
                           {"error", number(r.final_run.errors[i])}});
    json command = json::array();
    for (const std::string& a : r.command_line) command.push_back(a);
    const Evaluation& f = r.final_run;
    json doc = {
        {"format", "olgui-calibration"},
        {"format_version", calibration_format_version},
        {"program",
         {{"name", "olgui"}, {"version", program_version}, {"revision", source_revision}}},
        {"input", r.input},
        {"command_line", command},
        {"elapsed_seconds", seconds},
        {"free", free},
        {"targets", targets},
        {"target_tolerance", o.target_tolerance},
        {"steady_state_tolerance", steady_tolerance(o)},
        {"assets", asset_choice_name(o.steady.assets)},
        {"warm_starts", o.warm},
        {"converged", r.met},
        {"end", end_name(s.end)},
        {"finding", s.finding.empty() ? json(nullptr) : json(s.finding)},
        {"evaluations_run", s.evaluations.size()},
        {"closest_evaluation", s.best + 1},
        {"evaluations", evaluations(s)},
        {"final_run",
         {{"reached", numbers(f.reached)},
          {"errors", numbers(f.errors)},
          {"gap", number(f.gap)},
          {"steady_state_converged", f.steady},
          {"iterations", f.iterations},
          {"seconds", f.seconds}}},
        {"jacobian", jacobian(r)},
    };
    if (!r.files.empty()) {
        json files = json::object();
        for (const FileDigest& f : r.files) files[f.name] = {{"digest", f.digest}};
        doc["files"] = files;
    }
    return doc.dump(2) + "\n";
}

} // namespace olgui
