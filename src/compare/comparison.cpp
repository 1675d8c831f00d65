/*
 * Puts two economies already read into memory next to each other and decides whether their welfare
 * may be compared at all. compare_economies first asks incomparable() and throws its reason; only
 * after that does it collect the head values, the inputs that differ, the gain and the warnings. A
 * value a document lacks travels as NaN from get() onwards, and same() and incomparable() judge
 * that NaN differently. No state is kept between calls: the result is drawn from the two Economy
 * arguments.
 */
#include "compare/comparison.hpp"

#include "compare/value_text.hpp"
#include "compare/welfare_gain.hpp"
#include "inputs/parameter_keys.hpp"
#include "toolbox/input_error.hpp"

#include <cmath>

namespace olgui::compare {

namespace {

// The head values of the report, in its order, with the welfare parts.
struct Head {
    // Looked up in the results as it stands, so it must match the document's spelling; the CSV and
    // JSON forms print it too.
    const char* key;
    const char* label;
};
// The order here is the order of the rows in every form. A key that a document lacks still makes
// its row, with NaN in it.
constexpr Head head[] = {
    {"r", "r"},
    {"w", "w"},
    {"ky", "k/y"},
    {"knew", "knew"},
    {"output", "output"},
    {"tau", "tau"},
    {"urate", "urate"},
    {"ginik", "gini wealth"},
    {"ginieff", "gini effective labour"},
    {"giniy", "gini net labour income"},
    {"welfare", "welfare"},
    {"welfare_consumption", "welfare consumption"},
    {"welfare_leisure", "welfare leisure"},
    {"gexpui", "gexpui"},
    {"gtr", "gtr"},
    {"pen", "pen"},
    {"wmin", "wmin"},
    {"lbar", "average hours"},
};

// A missing key and one recorded as null both come out as NaN, so callers cannot tell them apart
// through this.
double get(const std::map<std::string, double>& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? undefined : it->second;
}

// Equal, or both not there.
bool same(double a, double b) {
    // NaN is unequal to itself, so without the second test an input that neither document records
    // would be listed as differing.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Keys whose values must agree, and what it is that they make up.
struct Agreement {
    std::initializer_list<const char*> keys;
    // Opens the message and `because` follows it: "the utilities differ, so welfare cannot be
    // compared: s is ...".
    const char* what;
    const char* because;
};
constexpr Agreement agreements[] = {
    {{"s", "gam0", "gam1", "b"}, "the utilities", "welfare cannot be compared"},
    {{"nk", "kmax", "nl", "lmax"},
     "the grids",
     "their welfare levels cannot be compared: a value depends on the grid it is computed on "
     "(solve both on the same grids)"},
};

// Compares value by value with no tolerance and returns the first mismatch; index 0 is reported as
// age 1. When either profile is empty nothing can be checked, so it returns no difference and
// warnings_of tells the user instead.
std::string profile_difference(const Economy& base, const Economy& reform) {
    if (base.profile.empty() || reform.profile.empty()) return {};
    if (base.profile.size() != reform.profile.size())
        return "the efficiency profiles differ in length";
    for (std::size_t i = 0; i < base.profile.size(); ++i)
        if (!same(base.profile[i], reform.profile[i]))
            return "the efficiency profiles differ: at age " + std::to_string(i + 1) + " it is " +
                   exact(base.profile[i]) + " in " + base.source + " and " +
                   exact(reform.profile[i]) + " in " + reform.source;
    return {};
}

// Filled by position, so the order must stay that of Welfare's fields.
Welfare welfare_of(const Economy& e) {
    return {get(e.results, "welfare"), get(e.results, "welfare_consumption"),
            get(e.results, "welfare_leisure"), get(e.results, "welfare_discounted_mass")};
}

// Walks parameter_keys rather than the two maps, so the list follows that order and a key outside
// it is not reported. A key that only one economy records is listed, with NaN on the other side.
std::vector<Difference> differing_inputs(const Economy& base, const Economy& reform) {
    std::vector<Difference> out;
    for (const ParameterKey& k : parameter_keys) {
        const std::string key(k.name);
        const double a = get(base.parameters, key), b = get(reform.parameters, key);
        if (!same(a, b)) out.push_back({key, a, b});
    }
    return out;
}

// The map is sorted by key, so equal guesses give equal text and method_difference can compare the
// strings.
std::string start_text(const std::map<std::string, double>& start) {
    std::string out;
    for (const auto& [key, value] : start)
        out += (out.empty() ? "" : " ") + key + "=" + exact(value);
    return out;
}

// What differs in how the two points were found; empty when nothing does.
std::string method_difference(const SolveMethod& a, const SolveMethod& b) {
    std::string out;
    // Adds a part only when the two texts differ: "update damped against anderson; stopping rule
    // --iterations 300 against --iterations 500".
    auto add = [&](const std::string& what, const std::string& x, const std::string& y) {
        if (x != y) out += (out.empty() ? "" : "; ") + what + " " + x + " against " + y;
    };
    add("update", a.update, b.update);
    // With a tolerance the iteration limit is left out, so two runs to the same tolerance count as
    // alike whatever their limits.
    auto stop = [](const SolveMethod& s) {
        return s.tolerance ? "--tol " + exact(*s.tolerance)
                           : "--iterations " + std::to_string(s.iterations);
    };
    add("stopping rule", stop(a), stop(b));
    add("start", start_text(a.start), start_text(b.start));
    return out;
}

std::vector<std::string> warnings_of(const Economy& base, const Economy& reform) {
    std::vector<std::string> out;
    for (const Economy* e : {&base, &reform}) {
        // `complete` is optional: the comparison with false holds only when the document says
        // false, so one that does not say raises no warning. The else keeps an unfinished run from
        // being called unconverged as well.
        if (e->complete == false)
            out.push_back(e->source + " is of a run that had not ended: iteration " +
                          std::to_string(e->iteration) +
                          ", the last it finished, not an end result (the smallest gap so far "
                          "was that of iteration " +
                          std::to_string(e->best_iteration) + ")");
        else if (e->converged == false)
            out.push_back(e->source + " did not converge: its welfare is not that of an "
                                      "equilibrium");
        // A later run in the same folder rewrites the report of one that
        // ended, which is no concern of the comparison; beside a document
        // of a run that had not ended, it tells the user not to read the
        // report as that document's.
        if (e->report_differs && e->complete == false)
            out.push_back(e->source +
                          ": the report it names beside it is not that of its iteration "
                          "(a later run, or one stopped between the two files)");
    }
    if (base.method && reform.method)
        if (const std::string d = method_difference(*base.method, *reform.method); !d.empty())
            out.push_back("the two were solved differently (" + d +
                          "): where the model has more than one equilibrium on these grids, "
                          "they may be different ones; a --tol run with --check-unique tells");
    // Asked of the base alone. count() is used instead of get(), so a mass recorded as null does
    // not bring up this message.
    if (get(base.parameters, "s") == 1 && !base.results.count("welfare_discounted_mass"))
        out.push_back(base.source + " records no welfare_discounted_mass (an older olgui wrote "
                                    "it): with s = 1 the gain needs it; run the base again");
    for (const Economy* e : {&base, &reform})
        if (e->profile.empty())
            out.push_back(e->source + " records no efficiency profile: whether the two "
                                      "profiles agree is not checked");
    return out;
}

} // namespace

// Dividing by the absolute value keeps the sign that of the change: from -2 to -1 gives 1 / 2 =
// +0.5, where dividing by -2 would give -0.5.
double Row::relative() const {
    return base == 0 ? undefined : (reform - base) / std::abs(base);
}

// Tests the saving choice, then the utilities, the grids and the profile, and returns at the first
// mismatch, so a message names one cause even when there are several.
std::string incomparable(const Economy& base, const Economy& reform) {
    if (base.assets != reform.assets)
        return "the saving choices differ, so their welfare levels cannot be compared: a value "
               "depends on the model it is computed in (solve both with the same --assets): "
               "assets is " +
               base.assets + " in " + base.source + " and " + reform.assets + " in " +
               reform.source;
    for (const Agreement& a : agreements)
        for (const char* key : a.keys) {
            const double x = get(base.parameters, key), y = get(reform.parameters, key);
            // Written as a negated equality so that NaN fails it: a key missing from either
            // document, or from both, makes the two incomparable. same() would let a key missing
            // from both pass.
            if (!(x == y))
                return std::string(a.what) + " differ, so " + a.because + ": " + key + " is " +
                       exact(x) + " in " + base.source + " and " + exact(y) + " in " +
                       reform.source;
        }
    if (const std::string p = profile_difference(base, reform); !p.empty())
        return p + ", so their welfare levels cannot be compared";
    return {};
}

// Checks comparability itself, so it can be called without compare_economies and then answers NaN
// where that would throw.
double welfare_gain(const Economy& base, const Economy& reform) {
    if (!incomparable(base, reform).empty()) return undefined;
    return consumption_equivalent(get(base.parameters, "s"), welfare_of(base), welfare_of(reform));
}

Comparison compare_economies(const Economy& base, const Economy& reform) {
    if (const std::string why = incomparable(base, reform); !why.empty()) throw InputError(why);
    Comparison c;
    c.base = base.source;
    c.reform = reform.source;
    for (const Head& h : head)
        c.rows.push_back({h.key, h.label, get(base.results, h.key), get(reform.results, h.key)});
    c.differing = differing_inputs(base, reform);
    c.cev = welfare_gain(base, reform);
    c.warnings = warnings_of(base, reform);
    return c;
}

} // namespace olgui::compare
