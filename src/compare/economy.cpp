#include "compare/economy.hpp"

#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/text_file.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <limits>

namespace olgui::compare {

namespace {

using nlohmann::json;

std::map<std::string, double> numbers(const json& object) {
    std::map<std::string, double> out;
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) {
        if (value.is_number())
            out[key] = value.get<double>();
        else if (value.is_null())
            out[key] = std::numeric_limits<double>::quiet_NaN();
    }
    return out;
}

} // namespace

Economy read_economy(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file =
        fs::is_directory(path, ec) ? fs::path(path) / "results.json" : fs::path(path);
    const FileText text = read_text_file(file.string());
    if (text.status != FileStatus::ok)
        throw InputError("cannot read " + file.string() + ": " + std::strerror(text.error));
    const json doc = json::parse(text.text, nullptr, false);
    if (!doc.is_object() || doc.value("format", "") != "olgui-results")
        throw InputError(file.string() + " is not a results document of olgui");
    Economy e = economy_of(doc, file.string());
    e.report_differs = report_pair(doc, file.parent_path()) == ReportPair::other;
    return e;
}

ReportPair report_pair(const json& doc, const std::filesystem::path& folder) {
    const auto r = doc.find("report");
    if (r == doc.end() || !r->is_object()) return ReportPair::not_named;
    const auto file = r->find("file"), digest = r->find("digest");
    if (file == r->end() || digest == r->end() || !file->is_string() || !digest->is_string())
        return ReportPair::not_named;
    const std::filesystem::path named(file->get<std::string>());
    const FileText text = read_text_file((named.is_absolute() ? named : folder / named).string());
    if (text.status != FileStatus::ok) return ReportPair::missing;
    return digest_of(text.text) == digest->get<std::string>() ? ReportPair::same
                                                              : ReportPair::other;
}

Economy economy_of(const json& doc, const std::string& source) {
    Economy e;
    e.source = source;
    e.parameters = numbers(doc.value("parameters", json::object()));
    e.results = numbers(doc.value("results", json::object()));
    if (const auto c = doc.find("convergence"); c != doc.end() && c->is_object())
        if (const auto v = c->find("converged"); v != c->end() && v->is_boolean())
            e.converged = v->get<bool>();
    if (const auto c = doc.find("complete"); c != doc.end() && c->is_boolean())
        e.complete = c->get<bool>();
    if (const auto q = doc.find("iteration"); q != doc.end() && q->is_number_integer())
        e.iteration = q->get<int>();
    if (const auto c = doc.find("convergence"); c != doc.end() && c->is_object())
        if (const auto b = c->find("best_iteration"); b != c->end() && b->is_number_integer())
            e.best_iteration = b->get<int>();
    return e;
}

} // namespace olgui::compare
