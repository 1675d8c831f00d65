// Micro-benchmarks of the household problem's hot paths and of the
// distribution, on the state the example reaches after two iterations.
#include "app/model_steps.hpp"
#include "driver/run.hpp"
#include "equilibrium/distribution.hpp"
#include "household/cell.hpp"
#include "household/consumption_value.hpp"
#include "household/foc.hpp"
#include "household/workers.hpp"
#include "toolbox/fixpmn.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

using namespace olgui;
namespace fs = std::filesystem;

// The example's model state after two full iterations, built once.
ModelState& example_state() {
    static ModelState* m = [] {
        const fs::path dir = fs::temp_directory_path() / "olgui-bench";
        fs::create_directories(dir);
        for (const char* f : {"Parameter.txt", "germanprod.txt"})
            fs::copy_file(fs::path(OLGUI_EXAMPLE_DIR) / f, dir / f,
                          fs::copy_options::overwrite_existing);
        const fs::path here = fs::current_path();
        fs::current_path(dir);
        auto* state = new ModelState;
        RunOptions options;
        options.iterations = 2;
        Console quiet(nullptr);
        run(*state, options, model_steps(), quiet, std::cerr);
        fs::current_path(here);
        return state;
    }();
    return *m;
}

Cell cell_at(const ModelState& m, int32_t it, int32_t ie, int32_t ia) {
    Cell c;
    c.it = it;
    c.ie = ie;
    c.il = 1;
    c.ia = ia;
    c.ja = m.kopt(ia, 1, ie, it);
    c.k = m.kgrid(ia);
    c.kn = m.kgrid(c.ja);
    return c;
}

void BM_HoursCondition(benchmark::State& state) {
    const ModelState& m = example_state();
    const int32_t it = static_cast<int32_t>(state.range(0));
    const Cell cell = cell_at(m, it, 3, m.nk / 3);
    const FocAgeTerms terms(m, it, 3);
    const HoursCondition foc(m, terms, cell, true);
    double l = m.lopt(cell.ia, 1, 3, it);
    for (auto _ : state) {
        benchmark::DoNotOptimize(foc(l));
        l = std::nextafter(l, 1.0);
    }
}
BENCHMARK(BM_HoursCondition)->Arg(1)->Arg(20)->Arg(35);

void BM_RootSearch(benchmark::State& state) {
    const ModelState& m = example_state();
    const int32_t it = 10;
    const Cell cell = cell_at(m, it, 3, m.nk / 3);
    const FocAgeTerms terms(m, it, 3);
    const HoursCondition foc(m, terms, cell, true);
    FixpmnPath path;
    const double lguess = m.lopt(cell.ia, 1, 3, it) * 0.9;
    for (auto _ : state) {
        double l;
        FIXPMN(lguess, {0.0, m.lmax}, foc, l, m.settings.fixpmn, &path);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_RootSearch);

// The workers' programme, all working ages, on one thread.
void BM_Workers(benchmark::State& state) {
    ModelState m = example_state();
    m.settings.threads = 1;
    Console quiet(nullptr);
    for (auto _ : state) solve_workers(m, quiet);
}
BENCHMARK(BM_Workers)->Unit(benchmark::kMillisecond);

void BM_Distribution(benchmark::State& state) {
    ModelState m = example_state();
    Console quiet(nullptr);
    for (auto _ : state) compute_distribution(m, quiet);
}
BENCHMARK(BM_Distribution)->Unit(benchmark::kMillisecond);

// The consumption part of the value, which runs beside the distribution:
// while it takes less time than the distribution, it costs a run none.
void BM_ConsumptionValues(benchmark::State& state) {
    ModelState m = example_state();
    for (auto _ : state) consumption_values(m);
}
BENCHMARK(BM_ConsumptionValues)->Unit(benchmark::kMillisecond);

// The discounted masses, the same walk scoring 1 a period, on a thread of
// their own beside the distribution too.
void BM_DiscountedMasses(benchmark::State& state) {
    ModelState m = example_state();
    for (auto _ : state) discounted_masses(m);
}
BENCHMARK(BM_DiscountedMasses)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
