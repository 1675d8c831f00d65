#include "driver/model_state.hpp"

#include <gtest/gtest.h>

#include <new>

namespace olgui {
namespace {

// 300 cells of 32 bytes per pair of grid points, plus the grids and their
// accumulators: 44 bytes per asset point and 28 per effective-labour point,
// 5400 bytes of arrays of fixed size, and 512 bytes per iteration for the
// record, its gaps and its text in the report and the results.
TEST(ModelState, MemoryFigureOfAnyGridSize) {
    EXPECT_EQ(ModelState::bytes_needed(30, 4, 20),
              30.0 * 4 * 9600 + 30 * (44 + 5 * 40 * 4) + 4 * 28 + 5400 + 20 * 512);
    EXPECT_EQ(ModelState::bytes_needed(-1, 4, 0), 4 * 28 + 5400);
    // A run to a tolerance holds the whole state twice: its best iteration's too.
    EXPECT_EQ(ModelState::bytes_needed(30, 4, 20, true), 2 * ModelState::bytes_needed(30, 4, 20));
    // The record of the most iterations the command line takes.
    EXPECT_EQ(ModelState::bytes_needed(30, 4, 2147483647) - ModelState::bytes_needed(30, 4, 0),
              2147483647.0 * 512);
    // Far beyond 32 and 64 bits, yet the true figure.
    for (const double n : {2000000000.0, 2147483647.0}) {
        const double bytes = ModelState::bytes_needed(int32_t(n), int32_t(n), 20);
        EXPECT_NEAR(bytes / (n * n * 9600), 1.0, 1e-9) << n;
    }
}

TEST(ModelState, SizesEveryArray) {
    ModelState m;
    m.nk = 30;
    m.nl = 4;
    m.allocate();
    EXPECT_EQ(m.v.size(), 30 * 4 * 5 * 60);
    EXPECT_EQ(m.dist.size(), m.v.size());
    EXPECT_EQ(m.ygrid.size(), 30);
    EXPECT_EQ(m.gx.size(), 4);
    EXPECT_EQ(m.kq.size(), m.nq);
}

// Grids that no machine holds are refused before a single array is filled.
TEST(ModelState, RefusesHopelessGridsBeforeTouchingMemory) {
    for (const auto& [nk, nl] : {std::pair{2000000000, 2000000000}, std::pair{2147483647, 2}}) {
        SCOPED_TRACE(std::to_string(nk) + " x " + std::to_string(nl));
        ModelState m;
        m.nk = nk;
        m.nl = nl;
        EXPECT_THROW(m.allocate(), std::bad_alloc);
        EXPECT_EQ(m.kgrid.size(), 0);
        EXPECT_EQ(m.ygrid.size(), 0);
    }
}

} // namespace
} // namespace olgui
