// olgui: the stationary equilibrium of an overlapping-generations economy,
// computed from "Parameter.txt" and "germanprod.txt", with the report in
// "fa1a.txt"; `olgui --help` lists the options.
#include "app/cli.hpp"
#include "app/run_command.hpp"
#include "sweep/sweep_command.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// Idle threads of a parallel phase should sleep rather than spin: a
// spinning team makes a run many times slower on a machine that is busy
// with other work, and costs little to give up on an idle one. The OpenMP
// runtime reads its settings in its own initialiser, so the policy is set
// from the program's pre-initialisers, which run before those of any shared
// library, unless the user has chosen a wait policy.
void prefer_sleeping_threads(int, char**, char**) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    setenv("OMP_WAIT_POLICY", "passive", 1);
}

[[gnu::section(".preinit_array"),
  gnu::used]] void (*const set_wait_policy)(int, char**, char**) = prefer_sleeping_threads;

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
        return run_model(cl, stdout, std::cerr, isatty(STDERR_FILENO) == 1);
    case Command::sweep: {
        // The runs are this same program; the path goes into Slurm scripts.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return sweep::run_sweep(sweep_request(cl), ec ? std::string(argv[0]) : self.string(),
                                std::cerr, isatty(STDERR_FILENO) == 1);
    }
    }
    return 2;
}
