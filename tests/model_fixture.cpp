/*
 * Builds models of a few grid points and runs the steps of one period on them separately. The
 * steps share the records of SmallModel: a solve or fill_policies writes `sol`, distribution
 * follows its policies into `dist` and `stats`, and aggregate reads those, so they must run in
 * this order. result_of runs the last two itself and needs only a filled solution. The file also
 * holds helpers for exact arithmetic and for capturing console output in memory.
 */
#include "model_fixture.hpp"

#include "equilibrium/aggregation.hpp"
#include "equilibrium/distribution_sweep.hpp"
#include "household/households.hpp"
#include "household/period_problem.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"
#include "model/grids.hpp"
#include "report/gini.hpp"
#include "solve/update.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

namespace olgui::testing {

namespace {

Parameters small_parameters(int32_t nk, int32_t nl) {
    Parameters p;
    p.nk = nk;
    p.nl = nl;
    p.b = 0.99;
    p.s = 2.0;
    p.gam0 = 0.1;
    p.gam1 = 10.0;
    p.alp = 0.36;
    p.del = 0.06;
    p.theta = 0.6;
    p.varw = 0.2;
    p.varb = 0.4;
    p.vartr = 0.02;
    p.ur = 0.1;
    p.kmax = nk - 1;
    p.lmax = 0.75; // xgrid(nl) lies below xmax
    p.scen = 1;
    return p;
}

// A hump-shaped profile with its peak at age 25.
Grids small_grids(const Parameters& p) {
    // The slope 0.04 - 0.0016 * i is zero at i = 25, where the profile is 0.6 + 1.0 - 0.5 = 1.1;
    // it starts at about 0.64 and ends at 0.92.
    std::array<float, 40> raw;
    for (int32_t i = 1; i <= 40; ++i)
        raw[i - 1] = static_cast<float>(0.6 + 0.04 * i - 0.0008 * i * i);
    return make_grids(p, raw, "profile");
}

} // namespace

// `sol` is both what the households look ahead to and what is written.
void SmallModel::solve(Progress* progress) {
    solve_households(par, grid, prices, Later::stationary(sol), sol, settings, progress, &counters);
}

void SmallModel::solve_retirees() {
    const Later later = Later::stationary(sol);
    const PeriodProblem m{par, grid, prices, settings, later, sol};
    // Qualified, because the plain name would find this member function instead of the free one.
    olgui::solve_retirees(m, sol, nullptr);
}

// Run solve_retirees first: the oldest working age looks ahead to the first retired one in `sol`.
void SmallModel::solve_workers() {
    const Later later = Later::stationary(sol);
    const PeriodProblem m{par, grid, prices, settings, later, sol};
    olgui::solve_workers(m, sol, nullptr, counters);
    // Set here and not in solve_retirees, as the solution is complete only with the workers' ages.
    sol.solved = true;
}

void SmallModel::distribution(Progress* progress) {
    stationary_distribution(policies(), dist, stats, progress);
}

Aggregates SmallModel::aggregate() {
    return olgui::aggregate(policies(), guesses, dist, stats);
}

SmallModel small_model(int32_t nk, int32_t nl) {
    SmallModel m;
    m.par = small_parameters(nk, nl);
    m.grid = small_grids(m.par);
    m.settings.threads = 1;
    m.sol = HouseholdSolution(nk, nl);
    m.dist = Distribution(nk, nl);
    m.stats = Statistics(nk, nl);
    // double(0.2f) is about 0.200000003, not the double 0.2 that follows it.
    m.guesses = {2.5, 0.2, 0.3, double(0.2f), 0.2};
    m.prices.r = 0.02;
    m.prices.w = 1.5;
    m.prices.pen = 0.3;
    m.prices.gtr = 0.01;
    m.prices.wmin = 0.2;
    m.prices.tau = m.guesses.tau;
    return m;
}

IterationResult result_of(SmallModel& m, int32_t q) {
    m.distribution();
    IterationResult r;
    r.q = q;
    r.used = m.guesses;
    r.prices = m.prices;
    r.agg = m.aggregate();
    r.stats = m.stats;
    // Copied after distribution and aggregate, which are both handed m.stats. The damped guesses
    // go only into `r`; m.guesses is not advanced.
    r.gini = inequality_measures(m.grid, r.stats);
    r.next = damped_guesses(r.used, r.agg);
    r.runtime = std::string(256, ' ');
    return r;
}

SteadyState small_steady_state(int32_t nk, int32_t nl) {
    SteadyState s;
    s.par = small_parameters(nk, nl);
    s.grid = small_grids(s.par);
    s.settings.threads = 1;
    start_steady_state(s, 20, default_tolerance);
    s.time0 = 1.0e9f; // the clock never reaches it
    return s;
}

void fill_policies(SmallModel& m) {
    HouseholdSolution& s = m.sol;
    for (int32_t it = 1; it <= nages; ++it)
        for (int32_t ie = 1; ie <= ne; ++ie)
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                    s.copt(ia, il, ie, it) =
                        static_cast<float>(0.2 + 0.1 * ia + 0.05 * il + 0.01 * ie + 0.002 * it);
                    // The remainder runs from 0 to nk - 1, so adding 1 keeps the index on the
                    // one-based grid. With nk = 30, the cell (30, 4, 5, 60) gives 103 % 30 = 13
                    // and index 14.
                    s.kopt(ia, il, ie, it) = 1 + (ia + 2 * il + ie + it) % m.grid.nk;
                    const bool works = ie > 1 && it <= nw;
                    // Five levels, from 0 to lmax in quarters: with lmax = 0.75, an index sum of 6
                    // gives 0.1875.
                    s.lopt(ia, il, ie, it) = works ? m.par.lmax * ((ia + il + ie + it) % 5) / 4 : 0;
                }
    // Only these cells of `v` are written: -11 for state 1, -12 for state 2 and so on.
    for (int32_t ie = 1; ie <= ne; ++ie) s.v(1, 1, ie, 1) = -10.0 - ie;
}

void set_exact_transitions(Grids& g) {
    // Every entry is a multiple of 1/8, which binary holds exactly, so a row adds up without
    // rounding in whatever order it is summed.
    const float rows[ne][ne] = {
        {0.5f, 0.25f, 0.25f, 0.0f, 0.0f},    {0.125f, 0.5f, 0.25f, 0.125f, 0.0f},
        {0.125f, 0.25f, 0.5f, 0.125f, 0.0f}, {0.125f, 0.0f, 0.25f, 0.5f, 0.125f},
        {0.125f, 0.0f, 0.0f, 0.375f, 0.5f},
    };
    for (int32_t i = 1; i <= ne; ++i)
        for (int32_t j = 1; j <= ne; ++j) g.trans(i, j) = rows[i - 1][j - 1];
}

// The quotient x / pe is rounded, so multiplying it back can miss x in the last bit. The search
// therefore starts there and tries neighbouring doubles on both sides, one step further each time,
// up to 63 steps away.
double hours_for_labour(const Grids& g, int32_t it, int32_t ie, double x) {
    const double pe = double(g.prod(ie)) * double(g.ef(it));
    double up = x / pe, down = up;
    for (int i = 0; i < 64; ++i) {
        if (pe * up == x) return up;
        if (pe * down == x) return down;
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
    }
    return std::nan("");
}

// `buf_` and `size_` are declared before `stream_`, so their initialisers have run before
// open_memstream gets their addresses.
CapturedConsole::CapturedConsole() : stream_(open_memstream(&buf_, &size_)) {}

CapturedConsole::~CapturedConsole() {
    if (stream_ != nullptr) std::fclose(stream_);
    // The buffer belongs to the caller of open_memstream and is freed only after fclose, which may
    // still write to it.
    std::free(buf_);
}

// The buffer and its size are certain only after a flush or close. Clearing `stream_` keeps a
// second call and the destructor from closing it twice, and later calls return the same text.
std::string CapturedConsole::text() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    return std::string(buf_, size_);
}

} // namespace olgui::testing
