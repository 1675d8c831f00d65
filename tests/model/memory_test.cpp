#include "model/memory.hpp"

#include "model/distribution.hpp"
#include "model/grids.hpp"
#include "model/household_solution.hpp"
#include "model/statistics.hpp"
#include "solve/transition.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace olgui {
namespace {

// 300 cells of 32 bytes per pair of grid points (the households'
// solution and the distribution), the cost of every employed cell's
// search, the grids and the sums of one iteration: 44 bytes per asset
// point and 28 per effective-labour point beside the fixed ones, and 520
// bytes per iteration for the record, its gaps and its text in the report
// and the results.
TEST(Memory, FigureOfAnyGridSize) {
    const double fixed = steady_state_bytes(0, 0, 0);
    EXPECT_EQ(steady_state_bytes(30, 4, 20),
              30.0 * 4 * 9600 + 30 * (44 + 5 * 40 * 4) + 4 * 28 + fixed + 20 * 520);
    EXPECT_EQ(steady_state_bytes(-1, 4, 0), steady_state_bytes(0, 4, 0));
    // A run to a tolerance keeps a copy of what its best iteration
    // reported, not of its arrays: a few kilobytes more; with the grid's
    // choices, one solve's asset points and hours besides (4 + 4 bytes a
    // cell), to find the households that flip.
    const double copy = steady_state_bytes(30, 4, 20, true) - steady_state_bytes(30, 4, 20);
    EXPECT_GT(copy - 30.0 * 4 * 5 * 60 * 8, 0);
    EXPECT_LT(copy - 30.0 * 4 * 5 * 60 * 8, 10000);
    const double continuous = steady_state_bytes(30, 4, 20, true, AssetChoice::continuous) -
                              steady_state_bytes(30, 4, 20, false, AssetChoice::continuous);
    EXPECT_GT(continuous, 0);
    EXPECT_LT(continuous, 10000);
    // The record of the most iterations the command line takes.
    EXPECT_EQ(steady_state_bytes(30, 4, 2147483647) - steady_state_bytes(30, 4, 0),
              2147483647.0 * 520);
    // Far beyond 32 and 64 bits, yet the true figure.
    for (const double n : {2000000000.0, 2147483647.0}) {
        const double bytes = steady_state_bytes(int32_t(n), int32_t(n), 20);
        EXPECT_NEAR(bytes / (n * n * 9600), 1.0, 1e-9) << n;
    }
}

template <class T, std::size_t R> double bytes_of(const Array<T, R>& a) {
    return double(a.size()) * sizeof(T);
}

// The figure is of the records a run makes: each record's share is what
// its arrays hold at those grid sizes, so an array added to a record and
// not to its figure shows here.
// A path keeps every period's choices: with the continuous choice, the
// assets kept of every cell of every period besides; with the grid's, the
// asset points and hours (in single precision) of the period being
// solved, to find the flips.
TEST(Memory, APathOfTheContinuousChoiceHoldsItsAssetsOfEveryPeriod) {
    for (const int32_t periods : {1, 200}) {
        const HouseholdSolution s(30, 4, AssetChoice::continuous);
        EXPECT_EQ(transition_bytes(30, 4, periods, AssetChoice::continuous) -
                      transition_bytes(30, 4, periods),
                  periods * bytes_of(s.kn) - bytes_of(s.kopt) - bytes_of(s.lopt) / 2)
            << periods;
    }
}

TEST(Memory, EachRecordsShareIsWhatItsArraysHold) {
    for (const auto& [nk, nl] : {std::pair{30, 4}, std::pair{7, 13}}) {
        SCOPED_TRACE(std::to_string(nk) + " x " + std::to_string(nl));
        for (const AssetChoice assets : {AssetChoice::grid, AssetChoice::continuous}) {
            const HouseholdSolution s(nk, nl, assets);
            EXPECT_EQ(HouseholdSolution::bytes(nk, nl, assets),
                      bytes_of(s.v) + bytes_of(s.copt) + bytes_of(s.kopt) + bytes_of(s.lopt) +
                          bytes_of(s.search_cost) + bytes_of(s.kn))
                << asset_choice_name(assets);
            EXPECT_EQ(steady_state_bytes(nk, nl, 20, false, assets) -
                          steady_state_bytes(nk, nl, 20),
                      bytes_of(s.kn));
        }
        EXPECT_EQ(Distribution::bytes(nk, nl), bytes_of(Distribution(nk, nl).mass));
        const Statistics st(nk, nl);
        EXPECT_EQ(Statistics::bytes(nk, nl),
                  bytes_of(st.gk) + bytes_of(st.gx) + bytes_of(st.gy) + bytes_of(st.cage) +
                      bytes_of(st.kage) + bytes_of(st.effage) + bytes_of(st.lage) +
                      bytes_of(st.uage) + bytes_of(st.lages) + bytes_of(st.mages));
        // The grids, and the double copies the inequality measures make of two.
        Parameters p;
        p.nk = nk;
        p.nl = nl;
        const Grids g(p);
        EXPECT_EQ(grid_bytes(nk, nl), bytes_of(g.kgrid) + bytes_of(g.xgrid) + bytes_of(g.ygrid) +
                                          bytes_of(g.ef) + bytes_of(g.prod) + bytes_of(g.trans) +
                                          2.0 * (nk + nl) * sizeof(double));
    }
}

// Grids that no machine holds are refused before a single array is filled.
TEST(Memory, RefusesHopelessGrids) {
    for (const auto& [nk, nl] : {std::pair{2000000000, 2000000000}, std::pair{2147483647, 2}}) {
        SCOPED_TRACE(std::to_string(nk) + " x " + std::to_string(nl));
        EXPECT_THROW(check_memory(steady_state_bytes(nk, nl, 20)), std::bad_alloc);
    }
    EXPECT_NO_THROW(check_memory(steady_state_bytes(30, 4, 20)));
}

// Pages of this process in /proc/self/statm: field 0 the address space,
// field 5 the data.
double statm_bytes(int field) {
    std::ifstream in("/proc/self/statm");
    double v[6] = {};
    for (double& x : v) in >> x;
    return v[field] * double(sysconf(_SC_PAGESIZE));
}

// A process held to a limit below what the machine has is refused what the
// limit does not leave, though the machine's memory would hold it: in a
// child, RLIMIT_AS (or RLIMIT_DATA) is set to 256 MiB above what it maps.
TEST(Memory, RefusesWhatTheLimitsOfTheProcessDoNotLeave) {
    constexpr double mib = 1024.0 * 1024.0;
    const struct {
        const char* name;
        int resource;
        int statm_field;
    } cases[] = {{"RLIMIT_AS", RLIMIT_AS, 0}, {"RLIMIT_DATA", RLIMIT_DATA, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{rlim_t(statm_bytes(c.statm_field) + 256 * mib),
                               rlim_t(statm_bytes(c.statm_field) + 256 * mib)};
            if (setrlimit(c.resource, &limit) != 0) _exit(10);
            const double left = memory_available();
            if (!(left <= 256 * mib && left > 200 * mib)) _exit(11);
            try {
                check_memory(16 * mib);
            } catch (const std::bad_alloc&) {
                _exit(12);
            }
            try {
                check_memory(512 * mib);
                _exit(13);
            } catch (const std::bad_alloc&) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 10: no limit set; 11: the limit not seen; 12: refused what fits;
        // 13: took what does not.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
} // namespace olgui
