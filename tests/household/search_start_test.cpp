// Where the asset search of each cell begins: one below the choice of the
// cell before in the same column, from 1 in a column's first cell, and
// where it was when the cell before recorded nothing. A wrong start
// changes a cell's results only where the values are not single-peaked,
// so the results alone show it late; the candidates a search tries show
// it at once.
#include "household/retirees.hpp"
#include "household/workers.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

using testing::SmallModel;

// With the hours fixed a search costs one unit a candidate it tries: from
// its start up to the first candidate that is not better, or to the end
// of the grid.
TEST(SearchStart, EachCellBeginsOneBelowTheChoiceOfTheCellBefore) {
    SmallModel m = testing::small_model(14, 2);
    m.par.scen = 3;
    m.par.labor0 = 0.3;
    m.solve_retirees();
    m.solve_workers();
    int32_t moved = 0; // starts above 1
    for (int32_t it = 1; it <= nw; ++it)
        for (int32_t ie = 2; ie <= ne; ++ie) {
            int32_t start = 1;
            for (int32_t ia = 1; ia <= m.grid.nk; ++ia) {
                SCOPED_TRACE(::testing::Message()
                             << "age " << it << ", state " << ie << ", assets " << ia);
                const bool recorded = m.sol.v(ia, 1, ie, it) > neginf;
                const int32_t ja = m.sol.kopt(ia, 1, ie, it);
                const int32_t tried = !recorded ? 1 : ja - start + 1 + (ja < m.grid.nk ? 1 : 0);
                EXPECT_EQ(m.sol.search_cost(ia, ie, it), tried) << "search begun at " << start;
                if (recorded && ja > 1) start = ja - 1;
                moved += start > 1;
            }
        }
    EXPECT_GT(moved, 0);
}

} // namespace
} // namespace olgui
