// The condition of a matrix with its columns scaled to length 1: free of
// the columns' units, high exactly where two columns nearly agree in
// direction, and the weakest combination names them.
#include "toolbox/conditioning.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace olgui {
namespace {

TEST(ColumnConditioning, MeasuresTheAngleBetweenColumnsWhateverTheirUnits) {
    // Orthogonal columns of very different lengths: perfectly conditioned.
    EXPECT_NEAR(column_conditioning(2, {1e6, 0, 0, 1e-6}).condition, 1, 1e-12);
    // Two unit directions an angle phi apart: singular values sqrt(1 +- cos
    // phi), so the condition is cot(phi / 2), for columns of any length.
    for (const double phi : {1.0, 0.1, 0.001}) {
        SCOPED_TRACE(phi);
        const Conditioning c =
            column_conditioning(2, {3.0, 2e-4 * std::cos(phi), 0.0, 2e-4 * std::sin(phi)});
        EXPECT_NEAR(c.condition / (1 / std::tan(phi / 2)), 1, 1e-9);
        // The weakest combination takes both columns in equal parts.
        EXPECT_NEAR(std::abs(c.weakest[0]), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(std::abs(c.weakest[1]), std::sqrt(0.5), 1e-6);
        EXPECT_LT(c.weakest[0] * c.weakest[1], 0);
    }
    // Of three columns, the second and third nearly agree: the weakest
    // combination leaves out the first.
    const Conditioning c = column_conditioning(3, {1, 0, 0, 0, 1, 1, 0, 0, 1e-4});
    EXPECT_GT(c.condition, 1e4);
    EXPECT_LT(std::abs(c.weakest[0]), 1e-6);
    EXPECT_GT(std::abs(c.weakest[1]), 0.7);
    EXPECT_GT(std::abs(c.weakest[2]), 0.7);
}

TEST(ColumnConditioning, AZeroColumnIsSingularAndTheWrongSizeIsRefused) {
    const Conditioning c = column_conditioning(2, {1, 0, 2, 0});
    EXPECT_TRUE(std::isinf(c.condition));
    EXPECT_EQ(c.weakest, (std::vector<double>{0, 1}));
    EXPECT_THROW(column_conditioning(2, {1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(column_conditioning(0, {}), std::invalid_argument);
}

} // namespace
} // namespace olgui
