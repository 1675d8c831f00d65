/*
 * Factorises a matrix once in the constructor, so that each solve costs only the forward and back
 * substitution. The factors and pivots belong together: the constructor fills both, and solve only
 * reads them.
 */
#include "toolbox/dense_lu.hpp"

#include "toolbox/lapack.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace olgui {

DenseLu::DenseLu(const std::vector<double>& a, int32_t n) : n_(n) {
    if (n < 1 || a.size() != std::size_t(n) * std::size_t(n))
        throw std::invalid_argument("DenseLu: the matrix is not " + std::to_string(n) + " x " +
                                    std::to_string(n));
    const std::size_t m = std::size_t(n);
    factors_.resize(m * m);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            const double v = a[i * m + j];
            if (!std::isfinite(v))
                throw std::invalid_argument("DenseLu: element (" + std::to_string(i) + ", " +
                                            std::to_string(j) + ") is not finite");
            // Transposes into LAPACK's column order: with n = 3, element (1, 2) moves from a[5] to
            // factors_[7]. Without this, the "N" in solve would solve with the transpose of A.
            factors_[j * m + i] = v;
        }
    pivots_.resize(m);
    lapack::Int info = 0;
    lapack::dgetrf_(&n, &n, factors_.data(), &n, pivots_.data(), &info);
    // A positive info is the position, counted from 1, of an exactly zero pivot, by which solve
    // would have to divide.
    if (info > 0)
        throw std::domain_error("DenseLu: the matrix is singular (pivot " + std::to_string(info) +
                                " is zero)");
}

std::vector<double> DenseLu::solve(const std::vector<double>& b) const {
    if (b.size() != std::size_t(n_))
        throw std::invalid_argument("DenseLu::solve: the right-hand side is not of size " +
                                    std::to_string(n_));
    std::vector<double> x = b;
    const lapack::Int one = 1;
    lapack::Int info = 0;
    // dgetrs overwrites the right-hand side with the solution, hence the copy of b.
    lapack::dgetrs_("N", &n_, &one, factors_.data(), &n_, pivots_.data(), x.data(), &n_, &info, 1);
    return x;
}

} // namespace olgui
