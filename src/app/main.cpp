// olgui: the stationary equilibrium of an overlapping-generations economy,
// computed from "Parameter.txt" and "germanprod.txt", with the report in
// "fa1a.txt"; `olgui --help` lists the options.
#include "app/calibrate_command.hpp"
#include "app/cli.hpp"
#include "app/compare_command.hpp"
#include "app/run_command.hpp"
#include "app/run_signals.hpp"
#include "app/thread_count.hpp"
#include "app/transition_command.hpp"
#include "sweep/sweep_command.hpp"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// A command that solves in this process, with its threads capped once
// here, before anything else is said.
olgui::CommandLine with_capped_threads(const olgui::CommandLine& cl) {
    olgui::CommandLine capped = cl;
    const olgui::ThreadCount count = olgui::run_threads(cl.threads);
    std::cerr << count.warning;
    capped.threads = count.threads;
    return capped;
}

} // namespace

int main(int argc, char** argv) {
    using namespace olgui;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    const ParsedCommandLine parsed = parse_command_line({argv + 1, argv + argc});
    if (parsed.exit_status) {
        std::fputs(parsed.output.c_str(), stdout);
        if (!parsed.error.empty()) std::cerr << parsed.error << '\n';
        return *parsed.exit_status;
    }
    const CommandLine& cl = parsed.command_line;
    switch (cl.command) {
    case Command::run:
        handle_run_signals();
        return run_model(with_capped_threads(cl), stdout, std::cerr, isatty(STDERR_FILENO) == 1);
    case Command::compare: {
        if (cl.compare.refine) handle_scratch_signals();
        const int status = run_compare(cl.compare, std::cout, std::cerr);
        std::cout.flush();
        return status;
    }
    case Command::calibrate:
        handle_run_signals();
        return run_calibrate_command(with_capped_threads(cl), stdout, std::cerr);
    case Command::transition:
        handle_run_signals();
        return run_transition_command(with_capped_threads(cl), stdout, std::cerr,
                                      isatty(STDERR_FILENO) == 1);
    case Command::sweep: {
        // The runs are this same program; the path goes into Slurm scripts.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        // A closed progress stream (`olgui sweep ... 2>&1 | head -1`) is no
        // reason to drop the scenarios: the sweep goes on without it to its
        // summary, and the writes to it fail quietly.
        std::signal(SIGPIPE, SIG_IGN);
        sweep::SweepRequest request = sweep_request(cl);
        // Said once here rather than in every run's stderr.txt; a Slurm
        // job's threads are those of its nodes, not of this one.
        if (cl.threads > 0 && !cl.sweep.slurm && !cl.sweep.collect) {
            const ThreadCount count = run_threads(cl.threads);
            std::cerr << count.warning;
            request.threads = count.threads;
        }
        return sweep::run_sweep(request, ec ? std::string(argv[0]) : self.string(), std::cerr,
                                isatty(STDERR_FILENO) == 1);
    }
    }
    return 2;
}
