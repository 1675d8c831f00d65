/*
 * Turns a results document into a run's five first guesses, or throws InputError.
 * start_from_document reads the file and hands it to start_from_economy, which compares grids and
 * scenario first, then collects and checks the guesses. The warning is written after the last
 * check, so a refused document leaves it untouched.
 */
#include "solve/start_document.hpp"

#include "model/parameter_fields.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/number_text.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace olgui {

namespace {

// The keys that make the document's guesses mean the same in this run: the
// grids they were found on, and what the scenario makes a guess.
constexpr std::array<std::string_view, 5> same_keys = {"nk", "kmax", "nl", "lmax", "scen"};

double field_value(const Parameters& p, std::string_view key) {
    for (const ParameterField& f : parameter_fields)
        if (f.key == key) return f.of(p);
    // NaN differs bit for bit from every ordinary number, so a key the table lacks ends in a
    // refusal, not a silent match.
    return std::nan("");
}

} // namespace

Guesses start_from_document(const std::string& path, const Parameters& run, std::string* warning,
                            const std::string& option) {
    return start_from_economy(compare::read_economy(path), run, warning, option);
}

Guesses start_from_economy(const compare::Economy& e, const Parameters& run, std::string* warning,
                           const std::string& option) {
    const std::string prefix = option + " " + e.source + ": ";
    for (const std::string_view key : same_keys) {
        const auto it = e.parameters.find(std::string(key));
        if (it == e.parameters.end())
            throw InputError(prefix + "does not record " + std::string(key) +
                             ", so its guesses may belong to other grids");
        const double mine = field_value(run, key);
        // Equality is exact, with no tolerance: a recorded 0.30000000000000004 is refused against
        // 0.3.
        if (std::bit_cast<uint64_t>(it->second) != std::bit_cast<uint64_t>(mine))
            throw InputError(prefix + "was solved with " + std::string(key) + " = " +
                             shortest_text(it->second) + ", this run has " + std::string(key) +
                             " = " + shortest_text(mine) +
                             "; a start must come from the same grids and scenario");
    }
    std::array<double, 5> g{};
    // The order matters: g[0] and g[1] are tested below as capital and labour, and the return
    // fills Guesses by position.
    const char* names[] = {"kbar", "nbar", "lbar", "tau", "wmin"};
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto it = e.results.find(names[i]);
        if (it == e.results.end() || !std::isfinite(it->second))
            throw InputError(prefix + "holds no number for results." + names[i]);
        g[i] = it->second;
    }
    // Zero is refused for these two only; the other three guesses need just be finite, so a tax
    // rate of 0 passes.
    if (!(g[0] > 0) || !(g[1] > 0))
        throw InputError(prefix + "holds a capital or labour guess that is not positive");
    // An unfinished run's guesses are still returned; with a null pointer the caller simply gets
    // no notice.
    if (warning != nullptr && e.complete == false)
        *warning = prefix + "its run had not ended when it was written (complete: false; " +
                   "killed, or still running), so the start is the guesses after its " +
                   "iteration " + std::to_string(e.iteration) + ", not those of a finished run";
    return {g[0], g[1], g[2], g[3], g[4]};
}

} // namespace olgui
