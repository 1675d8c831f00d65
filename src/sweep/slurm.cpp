#include "sweep/slurm.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace olgui::sweep {

std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        // Within single quotes sh gives a meaning to no character but the quote itself, so the
        // word is closed, an escaped quote added and the word opened again.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string slurm_script(const SlurmJob& job) {
    const std::string threads = std::to_string(job.threads);
    // Words of digits, letters, dots and dashes only: no quoting needed.
    std::string choice = run_arguments_text(job.choice);
    // A sweep of transitions: BASE and the words as the sweep was given them,
    // each quoted, since they are the user's text.
    if (!job.transition_base.empty()) {
        choice = "--transition " + shell_quote(job.transition_base.string());
        for (const std::string& word : job.transition_words) choice += " " + shell_quote(word);
    }
    std::string array = "1-" + std::to_string(job.tasks);
    if (job.limit > 0) array += "%" + std::to_string(job.limit);
    // The paths appear only quoted in the command: in a comment, a line end
    // in a folder name would start a command of its own.
    std::string s = "#!/bin/sh\n"
                    "# An olgui sweep as a Slurm array job: task I runs scenario I alone,\n"
                    "# in the folder of that number. Written by olgui sweep --slurm.\n"
                    "#SBATCH --job-name=olgui-sweep\n"
                    "#SBATCH --array=" +
                    array +
                    "\n"
                    "#SBATCH --cpus-per-task=" +
                    threads +
                    "\n"
                    "#SBATCH --output=slurm-%A_%a.out\n"
                    "exec " +
                    shell_quote(job.olgui.string()) + " sweep " +
                    shell_quote(job.sweep_file.string()) + " -o " + shell_quote(job.out.string()) +
                    " --task \"$SLURM_ARRAY_TASK_ID\""
                    " --threads \"${SLURM_CPUS_PER_TASK:-" +
                    threads + "}\" " + choice + " --quiet" + (job.force ? " --force" : "") + "\n";
    return s;
}

std::string find_on_path(std::string_view program, const char* path_variable) {
    if (!path_variable) return {};
    const std::string_view path(path_variable);
    std::size_t pos = 0;
    for (;;) {
        // The last entry has no colon after it, so npos is cut to the length, which also ends the
        // loop below.
        const std::size_t end = std::min(path.find(':', pos), path.size());
        std::string dir(path.substr(pos, end - pos));
        if (dir.empty()) dir = "."; // an empty entry is the working directory
        const std::string candidate = dir + "/" + std::string(program);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == path.size()) return {};
        pos = end + 1;
    }
}

int submit(const std::string& sbatch, const std::filesystem::path& out, std::string& problem) {
    const std::string dir = out.string();
    const char* argv[] = {"sbatch", slurm_script_name, nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves by _exit, so that output the parent still has buffered is not written
        // twice; the caller sees 126 or 127 as if sbatch had returned it.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execv(sbatch.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (pid < 0) {
        problem = std::string("cannot start a process: ") + std::strerror(errno);
        return -1;
    }
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    // A child killed by signal 9 gives 137.
    return 128 + (WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0);
}

} // namespace olgui::sweep
