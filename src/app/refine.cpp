/*
 * Writes the recorded inputs of two economies back into files, solves both again in this process
 * on doubled grids and computes the welfare gain between the new solutions. Both records are
 * checked before the first solve, which may be long. Each solve then gets a scratch folder for its
 * input files, and its results pass through the JSON form of a results document, so that they
 * become an Economy the comparison can take. Both share one pair of grid sizes and one tolerance.
 */
#include "app/refine.hpp"

#include "app/quiet_solve.hpp"
#include "compare/value_text.hpp"
#include "inputs/parameter_keys.hpp"
#include "report/json_results.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/replace_file.hpp"
#include "toolbox/scratch_folder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

namespace olgui {

namespace {

namespace fs = std::filesystem;
using compare::Economy;
using compare::exact;

// The parameter file the run read, as the values it used, with the grids
// refined; every value is written so that it reads back to the same one.
std::string parameter_text(const Economy& e, int32_t nk, int32_t nl) {
    std::string text;
    // The loop runs over the known keys rather than the recorded inputs, so a missing one is
    // found. nk and nl must be recorded too, although their values are replaced below.
    for (const ParameterKey& k : parameter_keys) {
        const std::string key(k.name);
        const auto it = e.inputs.find(key);
        if (it == e.inputs.end())
            throw InputError(e.source + " does not record the input " + key +
                             " (an older olgui wrote it): --refine cannot solve it again");
        std::string value = exact(it->second);
        if (key == "nk") value = std::to_string(nk);
        if (key == "nl") value = std::to_string(nl);
        text += key + "=" + value + "\n";
    }
    return text;
}

std::string profile_text(const Economy& e) {
    if (e.profile.size() != 40)
        throw InputError(e.source + " does not record its efficiency profile (an older olgui " +
                         "wrote it): --refine cannot solve it again");
    std::string text;
    for (const double v : e.profile) text += exact(v) + "\n";
    return text;
}

RunOptions options_of(const Economy& e, const fs::path& dir, double tolerance, int32_t threads) {
    RunOptions o;
    o.inputs.parameter_file = (dir / "Parameter.txt").string();
    o.inputs.profile_file = (dir / "germanprod.txt").string();
    o.solve.tolerance = tolerance;
    o.solve.settings.threads = threads;
    // An asset choice that does not parse falls back to the grid, and an update other than
    // "anderson" to the damped one; without a recorded method, the defaults of RunOptions stay.
    o.solve.assets = parse_asset_choice(e.assets).value_or(AssetChoice::grid);
    if (e.method) {
        o.solve.update = e.method->update == "anderson" ? Update::anderson : Update::damped;
        const auto& s = e.method->start;
        // A start is taken whole or not at all: at() would throw on a missing value.
        if (s.count("kbar") && s.count("nbar") && s.count("lbar") && s.count("tau") &&
            s.count("wmin"))
            o.solve.start =
                Guesses{s.at("kbar"), s.at("nbar"), s.at("lbar"), s.at("tau"), s.at("wmin")};
    }
    return o;
}

struct Solved {
    Economy economy;
    bool converged = false;
    double gap = 0; // of the iteration the solve ended on
};

Solved solve_again(const Economy& e, int32_t nk, int32_t nl, double tolerance, int32_t threads,
                   std::ostream& err) {
    // Made inside the try, so that a failed write becomes an InputError, but declared outside it
    // because the solve still reads the files by their paths.
    std::optional<ScratchFolder> dir;
    try {
        dir.emplace("olgui-refine");
        dir->write("Parameter.txt", parameter_text(e, nk, nl));
        dir->write("germanprod.txt", profile_text(e));
    } catch (const FileWriteError& failed) {
        throw InputError(std::string("--refine: ") + failed.what());
    }
    err << "olgui: --refine: solving " << e.source << " again at nk = " << nk << ", nl = " << nl
        << " to " << compare::shown(tolerance, "%g") << std::endl;
    SteadyState s;
    std::ostringstream notices; // the run of the document has said them
    const RunOutcome outcome =
        solve_quietly(s, options_of(e, dir->path(), tolerance, threads), notices);
    RunRecord ended;
    ended.complete = true; // the solve is over; it writes no report
    const nlohmann::json doc = nlohmann::json::parse(results_text(s.view(), 0, ended));
    const int32_t q = s.result.q;
    // Iterations count from 1, so q = 12 reads gaps[11]. A q outside the record gives NaN, which
    // cannot pass for a gap of 0.
    const double gap = q >= 1 && std::size_t(q) <= s.record.gaps.size()
                           ? s.record.gaps[std::size_t(q - 1)].largest()
                           : std::nan("");
    return {compare::economy_of(doc, e.source + " refined"), outcome.end == RunEnd::converged, gap};
}

// The grid size the document records for `key`, checked before any
// arithmetic: twice it must be a grid size a run takes.
int32_t grid_points(const Economy& e, const char* key) {
    const auto it = e.parameters.find(key);
    if (it == e.parameters.end())
        throw InputError(e.source + " does not record " + key + ": --refine cannot solve it again");
    const double n = it->second;
    // The integer division gives 1073741823, whose double, 2147483646, still fits an int32_t.
    constexpr double most = std::numeric_limits<int32_t>::max() / 2;
    // Written as a negated range so that NaN is refused too; the floor test refuses 40.5.
    if (!(n >= 2 && n <= most) || n != std::floor(n))
        throw InputError(e.source + " records " + key + " = " + exact(n) +
                         ", which is no grid size of a run that --refine can double (a whole "
                         "number from 2 to " +
                         exact(most) + ")");
    return static_cast<int32_t>(n);
}

} // namespace

compare::Refined refine(const Economy& base, const Economy& reform, int32_t threads,
                        std::ostream& err) {
    compare::Refined r;
    // The reform's grids are those of the base, or the comparison was refused.
    for (const Economy* e : {&base, &reform}) {
        // Called for their exceptions: the sizes used below come from the base, but the reform's
        // record must hold valid ones as well.
        grid_points(*e, "nk");
        grid_points(*e, "nl");
    }
    r.given_nk = grid_points(base, "nk");
    r.given_nl = grid_points(base, "nl");
    r.nk = 2 * r.given_nk;
    r.nl = 2 * r.given_nl;
    auto tolerance_of = [](const Economy& e) {
        // A tolerance of 0 or less counts as none recorded. With 1e-6 and 1e-8, both economies are
        // solved to 1e-8.
        return e.tolerance > 0 ? e.tolerance : default_tolerance;
    };
    r.tolerance = std::min(tolerance_of(base), tolerance_of(reform));
    // Both documents are checked before the first solve.
    for (const Economy* e : {&base, &reform}) {
        // The texts are dropped here and built again in solve_again; these calls make an
        // incomplete reform fail before time goes into solving the base.
        parameter_text(*e, r.nk, r.nl);
        profile_text(*e);
    }
    const Solved b = solve_again(base, r.nk, r.nl, r.tolerance, threads, err);
    const Solved f = solve_again(reform, r.nk, r.nl, r.tolerance, threads, err);
    // The gain is computed even when a solve did not converge, so it must be read together with
    // the flags and gaps stored below.
    r.cev = compare::welfare_gain(b.economy, f.economy);
    r.base_converged = b.converged;
    r.reform_converged = f.converged;
    r.base_gap = b.gap;
    r.reform_gap = f.gap;
    return r;
}

} // namespace olgui
