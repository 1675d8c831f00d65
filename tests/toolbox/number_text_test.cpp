// The shortest text of a double reads back to the very same bits with the
// input files' own syntax, and is no longer than it needs to be.
#include "toolbox/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace olgui {
namespace {

TEST(ShortestText, ReadsBackToTheSameBits) {
    using limits = std::numeric_limits<double>;
    for (const double v : {0.1, 1e-8, 0.9786447405062513, 1.0 / 3, -2.5, 0.0, -0.0, limits::max(),
                           limits::min(), limits::denorm_min(), std::nextafter(1.0, 2.0)}) {
        SCOPED_TRACE(v);
        const std::string text = shortest_text(v);
        const std::optional<double> back = to_double(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v)) << text;
    }
}

TEST(ShortestText, IsAsShortAsTheValueAllows) {
    EXPECT_EQ(shortest_text(0.1), "0.1");
    EXPECT_EQ(shortest_text(1e-8), "1e-08");
    EXPECT_EQ(shortest_text(20), "20");
    EXPECT_EQ(shortest_text(std::nan("")), "nan");
    EXPECT_EQ(shortest_text(-std::numeric_limits<double>::infinity()), "-inf");
}

} // namespace
} // namespace olgui
