#include "toolbox/newton_system.hpp"

#include "toolbox/extent_check.hpp"
#include "toolbox/lapack.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olgui {

namespace {

constexpr int32_t iteration_limit = 5000;
constexpr double tolerance = double(1.0e-8f);
constexpr double halving = 0.5;

// J(i, j) = (f_i(xc + h_j e_j) - fx(i)) / h_j, one extra evaluation of f per
// column.
void forward_jacobian(int32_t n, const SystemFunction& f, Vec<const double> xc,
                      Vec<const double> fx, Mat<double> jac) {
    const double root_eps = std::sqrt(std::numeric_limits<double>::epsilon());
    Array<double, 1> xh({n});
    Array<double, 1> fh({n});
    for (int32_t i = 1; i <= n; ++i) xh(i) = xc(i);
    for (int32_t j = 1; j <= n; ++j) {
        const double h = root_eps * std::max(std::abs(xc(j)), 1.0);
        xh(j) = xc(j) + h;
        f(n, n, xh.view(), fh.view());
        for (int32_t i = 1; i <= n; ++i) jac(i, j) = (fh(i) - fx(i)) / h;
        xh(j) = xc(j);
    }
}

// Solves jac * delta = rhs by LU with partial pivoting and iterative
// refinement. A matrix with an exactly singular factor gives delta = 0, so
// the iterate stays where it is.
void solve_refined(int32_t n, Mat<const double> jac, Vec<const double> rhs, Vec<double> delta) {
    const lapack::Int nn = n;
    const lapack::Int one = 1;
    Array<double, 2> a({n, n});
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) a(i, j) = jac(i, j);
    Array<double, 2> af({n, n});
    Array<lapack::Int, 1> ipiv({n});
    Array<double, 1> r({n});
    Array<double, 1> c({n});
    Array<double, 1> b({n});
    for (int32_t i = 1; i <= n; ++i) b(i) = rhs(i);
    Array<double, 1> work({4 * n});
    Array<lapack::Int, 1> iwork({n});
    char equed = 'N';
    double rcond = 0;
    double ferr = 0;
    double berr = 0;
    lapack::Int info = 0;
    lapack::dgesvx_("N", "N", &nn, &one, a.data(), &nn, af.data(), &nn, ipiv.data(), &equed,
                    r.data(), c.data(), b.data(), &nn, delta.data(), &nn, &rcond, &ferr, &berr,
                    work.data(), iwork.data(), &info, 1, 1, 1);
    // info = n + 1 only warns of a condition number beyond 1 / eps; the
    // solution is there. Below that the factor is singular and there is none.
    if (info > 0 && info <= n)
        for (int32_t i = 1; i <= n; ++i) delta(i) = 0.0;
}

} // namespace

bool CHECKBOUNDS(int32_t n, Vec<const double> x, Mat<const double> bnd) {
    for (int32_t i = 1; i <= n; ++i)
        if (x(i) < bnd(i, 1)) return true;
    for (int32_t i = 1; i <= n; ++i)
        if (x(i) > bnd(i, 2)) return true;
    return false;
}

void FIXVMN(int32_t n, Vec<const double> x0, Mat<const double> bnd, const SystemFunction& f,
            Vec<double> x, std::ostream& out) {
    detail::require_extent("FIXVMN", "x0", x0.extent(0), n);
    detail::require_extent("FIXVMN", "bnd", bnd.extent(0), n);
    detail::require_extent("FIXVMN", "bnd", bnd.extent(1), 2);
    detail::require_extent("FIXVMN", "x", x.extent(0), n);
    if (n < 1) return;

    // From a start outside the box the halved steps might never get back in.
    Array<double, 1> xc({n});
    for (int32_t i = 1; i <= n; ++i) {
        xc(i) = x0(i);
        if (xc(i) < bnd(i, 1)) {
            xc(i) = bnd(i, 1);
        } else if (xc(i) > bnd(i, 2)) {
            xc(i) = bnd(i, 2);
        }
    }

    Array<double, 1> fx({n});
    Array<double, 2> jac({n, n});
    Array<double, 1> rhs({n});
    Array<double, 1> delta({n});
    Array<double, 1> xt({n});
    int32_t counter = 1;
    double crit = 1;
    while (crit > tolerance && counter < iteration_limit) {
        f(n, n, xc.view(), fx.view());
        forward_jacobian(n, f, xc.view(), fx.view(), jac.view());
        for (int32_t i = 1; i <= n; ++i) rhs(i) = -fx(i);
        solve_refined(n, jac.view(), rhs.view(), delta.view());
        for (int32_t i = 1; i <= n; ++i) xt(i) = xc(i) + delta(i);
        double lambda = 1;
        // Inside a box that is not empty the loop ends by lambda = 0 at the
        // latest, with xt = xc; the test on lambda only stops an empty box
        // (a lower bound above the upper one) from halving for ever.
        while (CHECKBOUNDS(n, xt.view(), bnd) && lambda > 0.0) {
            lambda = halving * lambda;
            for (int32_t i = 1; i <= n; ++i) xt(i) = xc(i) + lambda * delta(i);
        }
        f(n, n, xt.view(), fx.view());
        // The first of equal largest values, as an index search finds it.
        int32_t largest = 1;
        for (int32_t i = 2; i <= n; ++i)
            if (std::abs(fx(i)) > std::abs(fx(largest))) largest = i;
        crit = std::abs(fx(largest));
        for (int32_t i = 1; i <= n; ++i) xc(i) = xt(i);
        counter = counter + 1;
    }
    if (crit > tolerance) {
        out << " Maximum number of iterations exceeded\n";
        out << " Returned solution may be missleaden\n";
    }
    for (int32_t i = 1; i <= n; ++i) x(i) = xc(i);
}

} // namespace olgui
