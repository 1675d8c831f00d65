// Micro-benchmarks of the household problem's hot paths and of the
// distribution, on the state the example reaches after two iterations.
#include "equilibrium/distribution_sweep.hpp"
#include "household/cell.hpp"
#include "household/consumption_value.hpp"
#include "household/foc.hpp"
#include "household/period_problem.hpp"
#include "household/workers.hpp"
#include "solve/steady_state.hpp"
#include "toolbox/fixpmn.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

using namespace olgui;
namespace fs = std::filesystem;

// The example's steady state after two full iterations, built once.
SteadyState& example_state() {
    static SteadyState* m = [] {
        const fs::path dir = fs::temp_directory_path() / "olgui-bench";
        fs::create_directories(dir);
        for (const char* f : {"Parameter.txt", "germanprod.txt"})
            fs::copy_file(fs::path(OLGUI_EXAMPLE_DIR) / f, dir / f,
                          fs::copy_options::overwrite_existing);
        const fs::path here = fs::current_path();
        fs::current_path(dir);
        auto* state = new SteadyState;
        RunOptions options;
        options.solve.iterations = 2;
        options.report_file = (dir / "fa1a.txt").string();
        Console quiet(nullptr);
        run(*state, options, quiet, std::cerr);
        fs::current_path(here);
        return state;
    }();
    return *m;
}

Cell cell_at(const SteadyState& s, int32_t it, int32_t ie, int32_t ia) {
    Cell c;
    c.it = it;
    c.ie = ie;
    c.il = 1;
    c.ia = ia;
    c.ja = s.households.kopt(ia, 1, ie, it);
    c.k = s.grid.kgrid(ia);
    c.kn = s.grid.kgrid(c.ja);
    return c;
}

// The households' problem at the prices of the last iteration, each age
// reading the one above it.
struct Problem {
    explicit Problem(const SteadyState& s)
        : later(Later::stationary(s.households)), m{s.par,      s.grid, s.result.prices,
                                                    s.settings, later,  s.households} {}
    Later later;
    PeriodProblem m;
};

void BM_HoursCondition(benchmark::State& state) {
    const SteadyState& s = example_state();
    const Problem p(s);
    const int32_t it = static_cast<int32_t>(state.range(0));
    const Cell cell = cell_at(s, it, 3, s.grid.nk / 3);
    const FocAgeTerms terms(p.m, it, 3);
    const HoursCondition foc(p.m, terms, cell, true);
    double l = s.households.lopt(cell.ia, 1, 3, it);
    for (auto _ : state) {
        benchmark::DoNotOptimize(foc(l));
        l = std::nextafter(l, 1.0);
    }
}
BENCHMARK(BM_HoursCondition)->Arg(1)->Arg(20)->Arg(35);

void BM_RootSearch(benchmark::State& state) {
    const SteadyState& s = example_state();
    const Problem p(s);
    const int32_t it = 10;
    const Cell cell = cell_at(s, it, 3, s.grid.nk / 3);
    const FocAgeTerms terms(p.m, it, 3);
    const HoursCondition foc(p.m, terms, cell, true);
    FixpmnPath path;
    const double lguess = s.households.lopt(cell.ia, 1, 3, it) * 0.9;
    for (auto _ : state) {
        double l;
        FIXPMN(lguess, {0.0, s.par.lmax}, foc, l, s.settings.fixpmn, &path);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_RootSearch);

// The workers' programme, all working ages, on one thread.
void BM_Workers(benchmark::State& state) {
    SteadyState s = example_state();
    s.settings.threads = 1;
    const Problem p(s);
    WorkCounters counters;
    for (auto _ : state) solve_workers(p.m, s.households, nullptr, counters);
}
BENCHMARK(BM_Workers)->Unit(benchmark::kMillisecond);

void BM_Distribution(benchmark::State& state) {
    SteadyState s = example_state();
    const PeriodPolicies pol{s.par,        s.grid,         s.result.prices,
                             s.households, s.guesses.lbar, s.settings};
    Statistics stats(s.par.nk, s.par.nl);
    for (auto _ : state) stationary_distribution(pol, s.dist, stats);
}
BENCHMARK(BM_Distribution)->Unit(benchmark::kMillisecond);

// The walks along the policies that run beside the distribution, each on
// a thread of its own: the consumption part of the value and the
// discounted masses. While each takes less time than the distribution, it
// costs a run none.
using Walk = std::array<double, ne + 1> (*)(const Parameters&, const Grids&, const PeriodPrices&,
                                            const HouseholdSolution&, const Settings&,
                                            const PeriodTransfers*);

template <Walk walk> void walk_beside(benchmark::State& state) {
    const SteadyState& s = example_state();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            walk(s.par, s.grid, s.result.prices, s.households, s.settings, nullptr));
}
BENCHMARK(walk_beside<consumption_values>)
    ->Name("BM_ConsumptionValues")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(walk_beside<discounted_masses>)
    ->Name("BM_DiscountedMasses")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
