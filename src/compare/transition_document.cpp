/*
 * Turns a parsed transition document into a TransitionOutcome. Only a wrong format, a missing
 * convergence object or a mistyped field read inside the try block raises InputError; other gaps
 * become NaN or empty lists through number_at and gains, so a partly written document still yields
 * an outcome.
 */
#include "compare/transition_document.hpp"

#include "toolbox/input_error.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace olgui::compare {

namespace {

using nlohmann::json;

double number_at(const json& object, const char* key) {
    if (!object.is_object()) return std::nan("");
    const auto it = object.find(key);
    // Null and text fail is_number and give NaN; integers pass and are converted.
    return it != object.end() && it->is_number() ? it->get<double>() : std::nan("");
}

// The gains of a list of cohorts, in its order.
std::vector<double> gains(const json& cohorts, const char* group) {
    std::vector<double> out;
    if (!cohorts.is_object()) return out;
    const auto list = cohorts.find(group);
    if (list == cohorts.end() || !list->is_array()) return out;
    // An entry without a number still takes its place as NaN, since a position in the list stands
    // for an age or a period.
    for (const json& c : *list) out.push_back(number_at(c, "cev"));
    return out;
}

} // namespace

double TransitionOutcome::alive_gain(int32_t age) const {
    // Age 1 is element 0: with 60 gains, ages 1 to 60 answer, 0 and 61 give NaN. Without the lower
    // test, age 0 would pass the size test and index out of range.
    return age >= 1 && std::size_t(age) <= alive.size() ? alive[std::size_t(age - 1)]
                                                        : std::nan("");
}

TransitionOutcome transition_outcome(const json& doc, const std::string& source) {
    if (!doc.is_object() || doc.value("format", json()) != "olgui-transition" ||
        !doc.contains("convergence") || !doc["convergence"].is_object())
        throw InputError(source + " is not the document of a transition");
    const json& c = doc["convergence"];
    TransitionOutcome o;
    try {
        // A missing key takes the default, but one of the wrong type throws and ends in the catch
        // below.
        o.end = c.value("end", "running");
        o.iterations_run = c.value("iterations_run", 0);
        // The second version says whether the transition had ended, and
        // what its verdict was; the first only that its path iterations
        // went on.
        if (doc.value("complete", true) == false) o.end = "running";
        if (o.end != "running") {
            const auto equilibrium = doc.find("equilibrium");
            if (equilibrium != doc.end() && equilibrium->is_boolean())
                o.equilibrium = equilibrium->get<bool>();
        }
    } catch (const json::exception&) {
        throw InputError(source + " is not the document of a transition");
    }
    // Renamed only now because the equilibrium test above compares with "running";
    // compensation_end keeps that word.
    if (o.end == "running") o.end = "interrupted";
    o.gap = number_at(c, "gap");
    o.seconds = number_at(doc, "elapsed_seconds");
    const auto cohorts = doc.find("cohorts");
    if (cohorts != doc.end()) {
        o.alive = gains(*cohorts, "alive");
        o.born = gains(*cohorts, "born");
        o.alive_share_gaining = number_at(*cohorts, "alive_share_gaining");
    } else {
        o.alive_share_gaining = std::nan("");
    }
    // The field starts at 0, which would read as a real result.
    o.efficiency_gain = std::nan("");
    const auto compensation = doc.find("compensation");
    if (compensation != doc.end() && compensation->is_object()) {
        o.efficiency_gain = number_at(*compensation, "efficiency_gain");
        const auto conv = compensation->find("convergence");
        if (conv != compensation->end() && conv->is_object() && conv->contains("end") &&
            (*conv)["end"].is_string())
            o.compensation_end = (*conv)["end"].get<std::string>();
        else
            o.compensation_end = "running";
    }
    return o;
}

} // namespace olgui::compare
