/*
 * Turns the scenarios of a laid-out sweep into transitions that start from one shared base, and
 * solves that base's steady state. plan_transitions comes first: it fills plan.base, which
 * solve_base needs, and leaves in the scenarios the refusal reasons that note_refusals reports.
 * Whether the base has finished is judged from its folder after the run, not from what the run
 * returned.
 */
#include "sweep/transition_sweep.hpp"

#include "inputs/fingerprint.hpp"
#include "inputs/one_economy.hpp"
#include "inputs/parameter_set.hpp"
#include "inputs/profile_reader.hpp"
#include "sweep/finished.hpp"
#include "sweep/output_lock.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/text_file.hpp"

#include <chrono>
#include <optional>
#include <sstream>

namespace olgui::sweep {

namespace {

namespace fs = std::filesystem;

// The values of the keys as a run reads the text; none when it cannot be
// read, which the run itself then reports.
std::optional<KeyValues> key_values(const std::string& text) {
    try {
        // Notices from the reading are dropped here; only the values matter for the comparison.
        std::ostringstream ignored;
        const ParameterSet set =
            read_parameter_set(without_bom(text), files::parameters, {}, ignored);
        KeyValues values{};
        for (std::size_t i = 0; i < parameter_key_count; ++i) values[i] = set.keys[i].value;
        return values;
    } catch (const InputError&) {
        return std::nullopt;
    }
}

// None for a malformed profile, as for the keys, so that planning goes on and no refusal is based
// on it.
std::optional<std::array<float, profile_length>> profile_values(const std::string& text) {
    try {
        return parse_profile(without_bom(text), files::profile);
    } catch (const InputError&) {
        return std::nullopt;
    }
}

} // namespace

std::string transition_options_text(const std::vector<std::string>& words) {
    std::string text;
    // The words "--periods" and "80" become "--periods 80". The text also enters each scenario's
    // fingerprint, so rewording the default below changes the fingerprints.
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text.empty() ? "(the transition's defaults)" : text;
}

void plan_transitions(Plan& plan, const SweepOptions& options) {
    const fs::path from = fs::absolute(options.transition);
    Scenario base;
    base.name = files::base;
    base.dir = plan.out / files::base;
    base.parameters = read_input_file(from / files::parameters);
    plan.base_profile = read_input_file(from / files::profile);
    const RunChoice& choice = options.base_choice;
    base.options = run_arguments_text(choice);
    // Needed before the loop, since each scenario's fingerprint contains this one: a change in the
    // base's inputs or options changes them all.
    base.fingerprint = fingerprint(base.parameters, plan.base_profile, choice.iterations,
                                   fingerprint_options(choice));

    const std::string words = transition_options_text(options.transition_words);
    const std::optional<KeyValues> base_values = key_values(base.parameters);
    const auto base_profile = profile_values(plan.base_profile);
    const auto profile = profile_values(plan.profile);
    for (Scenario& s : plan.scenarios) {
        s.transition_base = base.dir;
        s.options = words;
        // Both folders, the words and the build: the base's fingerprint
        // holds its inputs and the build, this one the scenario's.
        s.fingerprint = fingerprint(s.parameters, plan.profile, 0,
                                    "transition from " + base.fingerprint + " " + words);
        const std::optional<KeyValues> values = key_values(s.parameters);
        // Compared only when all four inputs could be read; otherwise the reason stays unset.
        if (base_values && values && base_profile && profile)
            s.refused = economy_difference(base.dir.string(), s.dir.string(), *base_values, *values,
                                           *base_profile == *profile);
    }
    // Moved last, because the loop still reads the base's folder and fingerprint.
    plan.base = std::move(base);
}

int solve_base(const Plan& plan, const RunSetup& setup, std::ostream& err, bool err_is_terminal,
               std::string& problem) {
    const Scenario& base = *plan.base;
    // Taken before asking whether the base has finished: a task that waited here then finds the
    // other's results instead of solving again. It is held until the return, so the check below
    // sees a settled folder.
    const ScenarioLock lock(base.dir, true);
    int stop = 0;
    if (!is_finished(base)) {
        // Only its failure gets a line; the sweep's own lines say the rest.
        const auto start = std::chrono::steady_clock::now();
        Progress quiet(err, err_is_terminal, true, 1, [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        stop = run_pool({&base}, setup, 1, quiet);
    }
    // Checked even when nothing ran. A run stopped by a signal can therefore both return that
    // signal and set `problem`.
    const Completion c = check_scenario(base);
    // An empty `problem` means success to the caller, so text from before must not survive.
    problem.clear();
    if (c.outcome != Outcome::finished)
        problem = "the steady state of the base in " + base.dir.string() + " has not finished" +
                  (c.status.empty() ? "" : " (status " + c.status + ")") +
                  (c.message.empty() ? "" : ": " + c.message) + "; no transition was run";
    return stop;
}

void note_refusals(const Plan& plan, Progress& progress) {
    for (const Scenario& s : plan.scenarios)
        if (!s.refused.empty()) progress.refused(s.name, s.refused);
}

} // namespace olgui::sweep
