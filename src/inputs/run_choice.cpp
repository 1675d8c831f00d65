/*
 * Writes a RunChoice in two forms: the words that start a run, and the options part of its
 * fingerprint. Both leave out the damped update and the grid's assets, and both let a tolerance
 * decide whether max_iterations appears. An option added to one form therefore needs the same
 * default and condition in the other.
 */
#include "inputs/run_choice.hpp"
#include "toolbox/number_text.hpp"

#include <cstdio>

namespace olgui {

std::vector<std::string> run_arguments(const RunChoice& choice) {
    std::vector<std::string> words;
    if (choice.tolerance) {
        // The shortest text that reads back to the same double: the run
        // gets the tolerance the fingerprint names.
        words = {"--tol", shortest_text(*choice.tolerance), "--max-iterations",
                 std::to_string(choice.max_iterations)};
    } else {
        words = {"--iterations", std::to_string(choice.iterations)};
    }
    if (choice.update != "damped") words.insert(words.end(), {"--update", choice.update});
    if (choice.assets != AssetChoice::grid)
        words.insert(words.end(), {"--assets", asset_choice_name(choice.assets)});
    return words;
}

std::string run_arguments_text(const RunChoice& choice) {
    std::string text;
    for (const std::string& word : run_arguments(choice)) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string fingerprint_options(const RunChoice& choice) {
    std::string options;
    if (choice.tolerance) {
        char buf[64];
        // Seventeen significant digits tell any two doubles apart, so runs with different
        // tolerances never share this text.
        std::snprintf(buf, sizeof buf, "tol=%.17g max_iterations=%d", *choice.tolerance,
                      choice.max_iterations);
        options = buf;
    }
    // Without a tolerance the text starts with the blank, as in " update=anderson"; changing that
    // would change existing fingerprints.
    if (choice.update != "damped") options += " update=" + choice.update;
    if (choice.assets != AssetChoice::grid)
        options += std::string(" assets=") + asset_choice_name(choice.assets);
    return options;
}

} // namespace olgui
