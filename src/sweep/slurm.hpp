// The Slurm form of a sweep: an array job whose task I runs scenario I,
// and the submission of it with sbatch.
#pragma once

#include "inputs/run_choice.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace olgui::sweep {

// One word for sh, whatever it holds: 'it'\''s'.
std::string shell_quote(std::string_view text);

struct SlurmJob {
    std::filesystem::path olgui; // all three absolute
    std::filesystem::path sweep_file;
    std::filesystem::path out;
    std::size_t tasks = 0;
    int32_t limit = 0; // tasks at once, 0: as Slurm allows
    int32_t threads = 1;
    RunChoice choice; // passed on to every task's run
    bool force = false;
    // A sweep of transitions: BASE (absolute) and the words passed on.
    std::filesystem::path transition_base = {};
    std::vector<std::string> transition_words = {};
};

constexpr const char* slurm_script_name = "sweep.sbatch";

std::string slurm_script(const SlurmJob& job);

// The program found on the PATH, as the shell would; empty when none is.
std::string find_on_path(std::string_view program, const char* path_variable);

// Runs `sbatch sweep.sbatch` in `out`; returns its exit status (128 + N
// when killed by signal N), or -1 with `problem` set when it cannot start.
int submit(const std::string& sbatch, const std::filesystem::path& out, std::string& problem);

} // namespace olgui::sweep
