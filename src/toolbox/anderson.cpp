/*
 * Computes the next point of a fixed-point iteration from the current point, its image and the
 * remembered history. Anderson::step first forms the plain mixed step, then corrects it with
 * weights from a small least-squares problem that solve handles. Whenever that problem is
 * unusable, the plain step is returned. Vectors must keep one length between restarts.
 */
#include "toolbox/anderson.hpp"

#include <cmath>
#include <utility>

namespace olgui {

namespace {

using Matrix = std::vector<std::vector<double>>;

// Solves a x = b for a small positive-definite a, by Gaussian elimination
// with row pivoting; false when a pivot vanishes.
bool solve(Matrix a, std::vector<double>& b) {
    // a is a copy to be overwritten; b comes in as the right-hand side and leaves as the solution.
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        // Written as a negation so that a NaN pivot fails as well.
        if (!(std::abs(a[pivot][c]) > 0)) return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double factor = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k) a[r][k] -= factor * a[c][k];
            b[r] -= factor * b[c];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        for (std::size_t k = c + 1; k < n; ++k) b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

std::vector<double> difference(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

} // namespace

std::vector<double> Anderson::step(const std::vector<double>& x, const std::vector<double>& gx) {
    extrapolated_ = false;
    const std::vector<double> f = difference(gx, x);
    std::vector<double> next = x;
    for (std::size_t i = 0; i < x.size(); ++i) next[i] += mixing_ * f[i];
    xs_.push_back(x);
    fs_.push_back(f);
    // One point more than memory_, since m differences need m + 1 points.
    while (xs_.size() > memory_ + 1) {
        xs_.pop_front();
        fs_.pop_front();
    }
    const std::size_t m = xs_.size() - 1;
    if (m == 0) return next;

    std::vector<std::vector<double>> dX, dF;
    for (std::size_t j = 0; j < m; ++j) {
        dX.push_back(difference(xs_[j + 1], xs_[j]));
        dF.push_back(difference(fs_[j + 1], fs_[j]));
    }
    // Least squares min |f - dF gamma|^2 + lambda |gamma|^2 by its normal
    // equations; the ridge keeps nearly parallel steps from blowing gamma up.
    Matrix a(m, std::vector<double>(m));
    std::vector<double> gamma(m);
    double trace = 0;
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j) a[i][j] = dot(dF[i], dF[j]);
        gamma[i] = dot(dF[i], f);
        trace += a[i][i];
    }
    // Zero when the residuals did not change at all, which leaves nothing to fit.
    if (!(trace > 0) || !std::isfinite(trace)) return next;
    for (std::size_t i = 0; i < m; ++i) a[i][i] += regularisation_ * trace / double(m);
    if (!solve(a, gamma)) return next;

    // For G(x) = 0.5x + 1 with mixing 1, points 0 and 1 have residuals 1 and 0.5. So gamma is -1,
    // and the plain step 1.5 becomes 1.5 + (1 - 0.5) = 2, the fixed point, but for the tiny ridge.
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < next.size(); ++i)
            next[i] -= gamma[j] * (dX[j][i] + mixing_ * dF[j][i]);
    extrapolated_ = true;
    return next;
}

} // namespace olgui
