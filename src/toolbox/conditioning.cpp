/*
 * Scales each column to unit length, then takes a singular value decomposition. The ratio of the
 * extreme singular values is the condition, and the right singular vector of the smallest gives
 * the weights of the nearly cancelling combination.
 */
#include "toolbox/conditioning.hpp"

#include "toolbox/lapack.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace olgui {

Conditioning column_conditioning(std::size_t n, const std::vector<double>& a) {
    if (n == 0 || a.size() != n * n)
        throw std::invalid_argument("column_conditioning: needs n * n values, n at least 1");
    Conditioning c;
    c.weakest.assign(n, 0);
    std::vector<double> m(n * n); // column-major, columns of length 1
    for (std::size_t j = 0; j < n; ++j) {
        double norm = 0;
        for (std::size_t i = 0; i < n; ++i) norm += a[i * n + j] * a[i * n + j];
        norm = std::sqrt(norm);
        // A column that cannot be scaled, also because its norm is infinite or NaN, ends the work
        // before LAPACK sees it.
        if (!(norm > 0) || !std::isfinite(norm)) {
            c.condition = std::numeric_limits<double>::infinity();
            c.weakest[j] = 1;
            return c;
        }
        for (std::size_t i = 0; i < n; ++i) m[j * n + i] = a[i * n + j] / norm;
    }
    const lapack::Int nn = static_cast<lapack::Int>(n), one = 1;
    std::vector<double> s(n), vt(n * n);
    double unused = 0, size = 0;
    lapack::Int info = 0, query = -1;
    // With a work length of -1 this call only stores the best workspace size in size; the second
    // call does the decomposition and overwrites m.
    lapack::dgesvd_("N", "A", &nn, &nn, m.data(), &nn, s.data(), &unused, &one, vt.data(), &nn,
                    &size, &query, &info, 1, 1);
    const lapack::Int lwork = static_cast<lapack::Int>(size);
    std::vector<double> work(static_cast<std::size_t>(lwork > 1 ? lwork : 1));
    lapack::dgesvd_("N", "A", &nn, &nn, m.data(), &nn, s.data(), &unused, &one, vt.data(), &nn,
                    work.data(), &lwork, &info, 1, 1);
    // On failure the condition is NaN and the weights stay 0.
    if (info != 0) {
        c.condition = std::numeric_limits<double>::quiet_NaN();
        return c;
    }
    // Singular values come largest first; the last row of V^T belongs to the smallest.
    c.condition = s[n - 1] > 0 ? s[0] / s[n - 1] : std::numeric_limits<double>::infinity();
    // vt is column-major, so its last row is spread out: for n = 3 it sits at 2, 5 and 8. The
    // weights apply to the scaled columns.
    for (std::size_t j = 0; j < n; ++j) c.weakest[j] = vt[j * n + (n - 1)];
    return c;
}

} // namespace olgui
