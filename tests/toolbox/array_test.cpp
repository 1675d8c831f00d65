/*
 * Checks the storage contract of Array: element order, ownership of copies, empty and overflowing
 * extents, and conversion to a read-only view.
 */
#include "toolbox/array.hpp"

#include <gtest/gtest.h>

namespace olgui {
namespace {

TEST(Array, OneBasedColumnMajor) {
    Array<int, 3> a({2, 3, 4});
    int n = 0;
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 2; ++i) a(i, j, k) = n++;
    // The first index varies fastest in memory.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(a.data()[i], i);
    // The last element sits at offset (2-1) + (3-1)*2 + (4-1)*6 = 23.
    EXPECT_EQ(a(2, 3, 4), 23);
    EXPECT_EQ(a.size(), 24);
}

TEST(Array, CopyOwnsItsStorage) {
    Array<double, 2> a({2, 2}, 1.0);
    Array<double, 2> b = a;
    b(1, 1) = 5.0;
    EXPECT_EQ(a(1, 1), 1.0);
    EXPECT_EQ(b(1, 1), 5.0);
}

TEST(Array, ExtentsBelowOneGiveEmptyArrays) {
    Array<float, 2> a({0, 5});
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ((Array<float, 2>::count({-3, 4})), 0);
}

TEST(Array, CountDetectsOverflow) {
    // 2^90 * 60 is a multiple of 2^64, so a product left to wrap would come out as 0 and pass for
    // an empty array.
    EXPECT_EQ((Array<double, 4>::count({1 << 30, 1 << 30, 1 << 30, 60})), -1);
    EXPECT_THROW((Array<double, 4>({1 << 30, 1 << 30, 1 << 30, 60})), std::bad_alloc);
}

TEST(Array, WritableViewConvertsToReadOnlyView) {
    Array<double, 2> a({3, 2});
    a(2, 2) = 7.0;
    const Mat<const double> m = a.view();
    EXPECT_EQ(m.extent(0), 3);
    EXPECT_EQ(m.extent(1), 2);
    // Equal addresses show that the view shares the array's storage.
    EXPECT_EQ(&m(2, 2), &a(2, 2));
}

} // namespace
} // namespace olgui
