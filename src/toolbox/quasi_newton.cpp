/*
 * Each call of next() judges the point it is given against the last accepted one. A lower measure
 * makes that point the new base, and accept() may update the Jacobian before solving for a fresh
 * full step. Otherwise the base and its step stay, and a shorter share of that step is proposed
 * until the allowance is used up.
 */
#include "toolbox/quasi_newton.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace olgui {

QuasiNewton::QuasiNewton(const std::vector<double>& jacobian, int32_t n,
                         const QuasiNewtonOptions& options)
    : n_(n), options_(options), jacobian_(jacobian), lu_(jacobian, n) {
    // Written as a negation so that NaN is rejected too.
    if (!(options.shortening > 0 && options.shortening < 1))
        throw std::invalid_argument("QuasiNewton: the shortening must lie between 0 and 1");
    if (options.max_shortenings < 0)
        throw std::invalid_argument("QuasiNewton: max_shortenings must not be negative");
}

void QuasiNewton::accept(const std::vector<double>& x, const std::vector<double>& f,
                         double measure) {
    const std::size_t n = std::size_t(n_);
    if (accepted_ && options_.broyden) {
        // J += (df - J dx) dx' / (dx' dx): the secant of the step just made.
        std::vector<double> dx(n), r(n);
        double dxdx = 0;
        for (std::size_t j = 0; j < n; ++j) {
            dx[j] = x[j] - x_[j];
            dxdx += dx[j] * dx[j];
        }
        // Accepting the same point again gives dx = 0, which would divide by zero below.
        if (dxdx > 0) {
            for (std::size_t i = 0; i < n; ++i) {
                double jdx = 0;
                for (std::size_t j = 0; j < n; ++j) jdx += jacobian_[i * n + j] * dx[j];
                // With n = 1, J = 2, dx = 0.5 and df = 1.5, r is 0.5 and J becomes 2 + 0.5 * 0.5 /
                // 0.25 = 3, which is df / dx.
                r[i] = (f[i] - f_[i]) - jdx;
            }
            std::vector<double> updated = jacobian_;
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) updated[i * n + j] += r[i] * dx[j] / dxdx;
            // An update that leaves the Jacobian singular is not taken.
            try {
                // Factorised before jacobian_ changes, so a throw here keeps the old matrix with
                // its old factors.
                lu_ = DenseLu(updated, n_);
                jacobian_ = std::move(updated);
                ++updates_;
            } catch (const std::exception&) {
            }
        }
    }
    x_ = x;
    f_ = f;
    measure_ = measure;
    accepted_ = true;
    step_ = lu_.solve(f);
    for (double& d : step_) d = -d;
    length_ = 1;
    shortenings_ = 0;
}

std::vector<double> QuasiNewton::next(const std::vector<double>& x, const std::vector<double>& f,
                                      double measure) {
    const std::size_t n = std::size_t(n_);
    if (x.size() != n || f.size() != n)
        throw std::invalid_argument("QuasiNewton::next: a vector is not of size " +
                                    std::to_string(n_));
    // NaN never lowers the measure.
    if (!accepted_ || measure < measure_) {
        accept(x, f, measure);
        move_ = QuasiNewtonMove::newton;
    } else if (shortenings_ < options_.max_shortenings) {
        ++shortenings_;
        // With the defaults the lengths tried are 1, then 0.5, then the move is failed.
        length_ *= options_.shortening;
        move_ = QuasiNewtonMove::shortened;
    } else {
        move_ = QuasiNewtonMove::failed;
        return x_;
    }
    std::vector<double> out(n);
    for (std::size_t j = 0; j < n; ++j) out[j] = x_[j] + length_ * step_[j];
    return out;
}

} // namespace olgui
