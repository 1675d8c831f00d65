// Runs one case in its directory with chosen settings and prints the wall
// time and work counters as "key value" lines, for bench/run.
//
//   olgui_run_case DIR THREADS [no-fast-counts] [no-reuse] [no-cycles] [no-halving] [no-flat]
//                  [all-retirees] [all-workers] [all-cells] [no-ahead] [literal]
//                  [continuous] [iterations=N]
//
// `continuous` solves with the continuous saving choice; iterations=N
// makes an exact count of N iterations instead of the default 20.
#include "solve/steady_state.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    using namespace olgui;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR THREADS [switches]\n", argv[0]);
        return 2;
    }
    RunOptions options;
    options.solve.settings.threads = std::atoi(argv[2]);
    Settings& s = options.solve.settings;
    // Each switch turns one shortcut off; "literal" turns them all off.
    const std::pair<const char*, bool*> switches[] = {
        {"no-fast-counts", &s.fast_counts},     {"no-reuse", &s.fixpmn.reuse_value},
        {"no-halving", &s.fixpmn.fast_halving}, {"no-cycles", &s.fixpmn.skip_cycles},
        {"no-flat", &s.fixpmn.skip_flat},       {"all-retirees", &s.retirees_once},
        {"all-workers", &s.workers_once},       {"all-cells", &s.skip_empty_cells},
        {"no-ahead", &s.hours_ahead},
    };
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "continuous") {
            options.solve.assets = AssetChoice::continuous;
            continue;
        }
        if (a.rfind("iterations=", 0) == 0) {
            options.solve.iterations = std::atoi(a.c_str() + 11);
            continue;
        }
        bool known = false;
        for (const auto& [name, flag] : switches)
            if (a == name || a == "literal") {
                *flag = false;
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "unknown switch %s\n", a.c_str());
            return 2;
        }
    }
    std::filesystem::current_path(argv[1]);
    // Wall time by phase: a stage notice closes the time since the one before.
    using clock = std::chrono::steady_clock;
    // Households notice the end of an age, the distribution the start of
    // one, so the time before an iteration's first retiree notice is the
    // previous iteration's distribution, aggregates and report.
    struct PhaseClock final : StageWatcher {
        double phase_seconds[3] = {0, 0, 0};
        clock::time_point last = clock::now();
        Phase previous = Phase::distribution;
        void stage(Phase phase, int32_t, int32_t) override {
            const auto now = clock::now();
            const Phase closed = phase == Phase::retirees && previous == Phase::distribution
                                     ? Phase::distribution
                                     : phase;
            phase_seconds[static_cast<int>(closed)] +=
                std::chrono::duration<double>(now - last).count();
            last = now;
            previous = phase;
        }
    } phases;
    double* phase_seconds = phases.phase_seconds;
    Console console(nullptr, &phases);
    SteadyState m;
    const auto t0 = clock::now();
    try {
        run(m, options, console, std::cerr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const auto end = clock::now();
    const double secs = std::chrono::duration<double>(end - t0).count();
    phase_seconds[2] += std::chrono::duration<double>(end - phases.last).count();
    const WorkCounters& c = m.counters;
    std::printf("seconds %.3f\n", secs);
    std::printf("retirees_seconds %.3f\n", phase_seconds[0]);
    std::printf("workers_seconds %.3f\n", phase_seconds[1]);
    // from the first distribution notice to the next iteration's first
    // retiree notice: the distribution, the aggregates and the report
    std::printf("distribution_report_seconds %.3f\n", phase_seconds[2]);
    const std::pair<const char*, int64_t> figures[] = {
        {"foc_evaluations", c.foc_evaluations},
        {"root_searches", c.root_searches},
        {"searches_at_limit", c.searches_at_limit},
        {"searches_cut", c.searches_cut},
        {"evaluations_at_limit", c.evaluations_at_limit},
        {"steps_taken", c.steps_taken},
        {"flat_checks", c.flat_checks},
        {"cells_searched_again", c.cells_searched_again},
        {"searches_found_ahead", c.searches_found_ahead},
    };
    for (const auto& [name, value] : figures) std::printf("%s %lld\n", name, (long long)value);
    // The peak of this program alone: the rusage figure of a child also
    // counts the pages of the parent it was forked from.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            std::printf("peak_kb %lld\n", std::atoll(line.c_str() + 6));
    return 0;
}
