/*
 * Turns a results document into an Economy. read_economy finds and parses the file, refuses it if
 * unreadable_because() gives a reason, lets economy_of() pick out the values and finally has
 * report_pair() check the report named beside it. Optional parts go through at(), which answers
 * null for a missing step, so a field that is absent or of the wrong type keeps its default
 * instead of failing. economy_of() does not check the format itself; a caller with its own parsed
 * document must do so.
 */
#include "compare/economy.hpp"

#include "toolbox/digest.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/text_file.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>

namespace olgui::compare {

namespace {

using nlohmann::json;

// Null is kept as NaN, while text, booleans and nested values are dropped. Anything but an object
// gives an empty map.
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

// doc[a][b]..., or null where a step is missing.
const json& at(const json& doc, std::initializer_list<const char*> path) {
    // Static because a reference to it is returned. The other results point into `doc`, which must
    // therefore outlive them.
    static const json none;
    const json* j = &doc;
    for (const char* key : path) {
        if (!j->is_object()) return none;
        const auto it = j->find(key);
        if (it == j->end()) return none;
        j = &*it;
    }
    return *j;
}

// Each key here holds an object with the number under "value", unlike the flat maps that numbers()
// reads.
std::map<std::string, double> input_values(const json& keys) {
    std::map<std::string, double> out;
    if (!keys.is_object()) return out;
    for (const auto& [key, entry] : keys.items())
        if (const json& v = at(entry, {"value"}); v.is_number()) out[key] = v.get<double>();
    return out;
}

std::vector<double> profile_of(const json& raw) {
    std::vector<double> out;
    if (!raw.is_array()) return out;
    for (const json& v : raw) {
        // One bad entry discards the whole profile: skipping it would shift the later ages, and an
        // empty profile already means that none was recorded.
        if (!v.is_number()) return {};
        out.push_back(v.get<double>());
    }
    return out;
}

// No value at all when the document has no "solve" object, which keeps the methods from being
// compared; inside one, each missing part keeps its default.
std::optional<SolveMethod> method_of(const json& solve) {
    if (!solve.is_object()) return std::nullopt;
    SolveMethod s;
    if (const json& u = at(solve, {"update"}); u.is_string()) s.update = u.get<std::string>();
    if (const json& t = at(solve, {"tolerance"}); t.is_number()) s.tolerance = t.get<double>();
    if (const json& n = at(solve, {"iterations"}); n.is_number_integer())
        s.iterations = n.get<int>();
    s.start = numbers(at(solve, {"start"}));
    return s;
}

// What makes a document one this reader can interpret; the reason if not.
std::string unreadable_because(const json& doc) {
    // A text that failed to parse is not an object either, so it is refused here with the same
    // message.
    if (!doc.is_object() || doc.value("format", "") != "olgui-results")
        return "is not a results document of olgui";
    const json& version = at(doc, {"format_version"});
    if (!version.is_number_integer()) return "has no format_version: it cannot be interpreted";
    // Read as 64 bits so that a large number is not narrowed to int before the range test.
    const auto v = version.get<std::int64_t>();
    if (v < oldest_format_version || v > newest_format_version)
        return "has format_version " + std::to_string(v) + ", a layout this olgui does not know " +
               "(it reads " + std::to_string(oldest_format_version) + " to " +
               std::to_string(newest_format_version) + "): compare it with the olgui that wrote it";
    const json& results = at(doc, {"results"});
    // Results holding only text or nested objects count as none, but a single null is enough to
    // pass, since numbers() keeps it as NaN.
    if (!results.is_object() || results.empty() || numbers(results).empty())
        return "holds no results";
    return {};
}

} // namespace

Economy read_economy(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error code is_directory does not throw on a path it cannot examine but returns
    // false, so the path is read as a file and the reading reports the problem.
    const fs::path file =
        fs::is_directory(path, ec) ? fs::path(path) / "results.json" : fs::path(path);
    const FileText text = read_text_file(file.string());
    if (text.status != FileStatus::ok) throw InputError(read_problem(text, file.string()));
    // The last argument turns exceptions off: bad JSON gives a discarded value, which the next
    // check refuses with an InputError.
    const json doc = json::parse(text.text, nullptr, false);
    if (const std::string why = unreadable_because(doc); !why.empty())
        throw InputError(file.string() + " " + why);
    Economy e = economy_of(doc, file.string());
    // Only a report that was read and has another digest counts; one that is missing or not named
    // does not.
    e.report_differs = report_pair(doc, file.parent_path()) == ReportPair::other;
    return e;
}

ReportPair report_pair(const json& doc, const std::filesystem::path& folder) {
    const json& file = at(doc, {"report", "file"});
    const json& digest = at(doc, {"report", "digest"});
    if (!file.is_string() || !digest.is_string()) return ReportPair::not_named;
    const std::filesystem::path named(file.get<std::string>());
    // A relative name is taken from the document's folder, not the working directory, so a results
    // folder can be moved as a whole.
    const FileText text = read_text_file((named.is_absolute() ? named : folder / named).string());
    // Any failure to read ends here, not just an absent file.
    if (text.status != FileStatus::ok) return ReportPair::missing;
    return digest_of(text.text) == digest.get<std::string>() ? ReportPair::same : ReportPair::other;
}

Economy economy_of(const json& doc, const std::string& source) {
    Economy e;
    e.source = source;
    e.parameters = numbers(at(doc, {"parameters"}));
    e.results = numbers(at(doc, {"results"}));
    // Left unset when not recorded, which is different from false: warnings_of speaks up only on a
    // recorded false.
    if (const json& c = at(doc, {"convergence", "converged"}); c.is_boolean())
        e.converged = c.get<bool>();
    if (const json& t = at(doc, {"convergence", "tolerance"}); t.is_number())
        e.tolerance = t.get<double>();
    if (const json& c = at(doc, {"complete"}); c.is_boolean()) e.complete = c.get<bool>();
    if (const json& q = at(doc, {"iteration"}); q.is_number_integer()) e.iteration = q.get<int>();
    if (const json& b = at(doc, {"convergence", "best_iteration"}); b.is_number_integer())
        e.best_iteration = b.get<int>();
    e.inputs = input_values(at(doc, {"inputs", "parameters", "keys"}));
    e.profile = profile_of(at(doc, {"inputs", "profile", "raw"}));
    e.method = method_of(at(doc, {"solve"}));
    if (const json& a = at(doc, {"solve", "assets"}); a.is_string())
        e.assets = a.get<std::string>();
    return e;
}

} // namespace olgui::compare
