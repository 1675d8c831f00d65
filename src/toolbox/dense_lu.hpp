// A square matrix factorised once by LU with partial pivoting, for many
// solves with it.
#pragma once

#include <cstdint>
#include <vector>

namespace olgui {

class DenseLu {
  public:
    DenseLu() = default;
    // `a`: n x n, row by row. Throws std::invalid_argument when it is not
    // n x n or holds a value that is not finite, std::domain_error when it
    // is singular to working precision (a zero pivot).
    DenseLu(const std::vector<double>& a, int32_t n);

    // The x with A x = b. Throws std::invalid_argument when b is not of size n.
    std::vector<double> solve(const std::vector<double>& b) const;

    int32_t size() const { return n_; }

  private:
    int32_t n_ = 0;
    std::vector<double> factors_; // column by column, as LAPACK keeps them
    std::vector<int32_t> pivots_;
};

} // namespace olgui
