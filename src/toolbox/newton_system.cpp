#include "toolbox/newton_system.hpp"

#include "toolbox/extent_check.hpp"
#include "toolbox/lapack.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace olgui {

namespace {

constexpr double halving = 0.5;

template <class Range> bool all_finite(const Range& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The largest abs(fx(i)), the first of equal ones as an index search finds
// it; NaN when some fx(i) is NaN, which that search would pass over.
double largest_residual(int32_t n, Vec<const double> fx) {
    int32_t largest = 1;
    for (int32_t i = 2; i <= n; ++i)
        if (std::abs(fx(i)) > std::abs(fx(largest))) largest = i;
    for (int32_t i = 1; i <= n; ++i)
        if (std::isnan(fx(i))) return std::numeric_limits<double>::quiet_NaN();
    return std::abs(fx(largest));
}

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

// Working storage of one search.
struct Workspace {
    explicit Workspace(int32_t n) : xc({n}), fx({n}), jac({n, n}), rhs({n}), delta({n}), xt({n}) {}
    Array<double, 1> xc, fx;
    Array<double, 2> jac;
    Array<double, 1> rhs, delta, xt;
};

// The full Newton step from w.xc, where f has the values w.fx, into
// w.delta. False when a value it needs or the step itself is not finite:
// a linear solve with such numbers means nothing.
bool newton_step(int32_t n, const SystemFunction& f, Workspace& w) {
    if (!all_finite(w.fx)) return false;
    forward_jacobian(n, f, w.xc.view(), w.fx.view(), w.jac.view());
    if (!all_finite(w.jac)) return false;
    for (int32_t i = 1; i <= n; ++i) w.rhs(i) = -w.fx(i);
    solve_refined(n, w.jac.view(), w.rhs.view(), w.delta.view());
    return all_finite(w.delta);
}

// w.xt = xc + lambda * delta with lambda halved from 1 until the point lies
// inside. True when it differs from xc in some component.
bool halve_into_box(int32_t n, Mat<const double> bnd, Workspace& w) {
    for (int32_t i = 1; i <= n; ++i) w.xt(i) = w.xc(i) + w.delta(i);
    double lambda = 1;
    // From xc inside the box the loop ends at the latest when lambda * delta
    // no longer moves xc; the test on lambda is a guard only.
    while (CHECKBOUNDS(n, w.xt.view(), bnd) && lambda > 0.0) {
        lambda = halving * lambda;
        for (int32_t i = 1; i <= n; ++i) w.xt(i) = w.xc(i) + lambda * w.delta(i);
    }
    for (int32_t i = 1; i <= n; ++i)
        if (w.xt(i) != w.xc(i)) return true;
    return false;
}

// Every row of bnd must hold a number: a lower bound above the upper one,
// or a bound that is not a number, leaves no point for the search to
// return; so does a lower bound of +inf or an upper bound of -inf.
void require_box(const char* routine, int32_t n, Mat<const double> bnd) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int32_t i = 1; i <= n; ++i) {
        const double lower = bnd(i, 1);
        const double upper = bnd(i, 2);
        if (!(lower <= upper) || lower == inf || upper == -inf) {
            std::ostringstream text;
            text << routine << ": the bounds of x(" << i << ") hold no number (lower " << lower
                 << ", upper " << upper << ')';
            throw std::invalid_argument(text.str());
        }
    }
}

// Whether a step that leaves the iterate where it was ends the search. As f
// depends on x alone, every later step would repeat it; the specified
// routine repeats it up to the limit all the same.
enum class WhenStuck { stop, carry_on };

FixvmnResult search(const char* routine, int32_t n, Vec<const double> x0, Mat<const double> bnd,
                    const SystemFunction& f, Vec<double> x, const FixvmnOptions& options,
                    WhenStuck when_stuck) {
    if (n < 1) throw std::invalid_argument(std::string(routine) + ": needs at least 1 equation");
    detail::require_extent(routine, "x0", x0.extent(0), n);
    detail::require_extent(routine, "bnd", bnd.extent(0), n);
    detail::require_extent(routine, "bnd", bnd.extent(1), 2);
    detail::require_extent(routine, "x", x.extent(0), n);
    if (!(options.tolerance >= 0))
        throw std::invalid_argument(std::string(routine) + ": tolerance is negative or undefined");
    if (options.max_iterations < 2)
        throw std::invalid_argument(std::string(routine) + ": iteration limit below 2");

    require_box(routine, n, bnd);

    Workspace w(n);
    // From a start outside the box the halved steps might never get back in.
    for (int32_t i = 1; i <= n; ++i) {
        w.xc(i) = x0(i);
        if (w.xc(i) < bnd(i, 1)) {
            w.xc(i) = bnd(i, 1);
        } else if (w.xc(i) > bnd(i, 2)) {
            w.xc(i) = bnd(i, 2);
        }
    }
    FixvmnResult result{FixvmnStatus::limit, 0, 0};
    int32_t counter = 1;
    // Above any tolerance, so that a first step is always made.
    double crit = std::numeric_limits<double>::infinity();
    bool moved = true;
    while (crit > options.tolerance && counter < options.max_iterations) {
        f(n, n, w.xc.view(), w.fx.view());
        if (!newton_step(n, f, w)) {
            crit = largest_residual(n, w.fx.view());
            result.status = FixvmnStatus::not_finite;
            break;
        }
        moved = halve_into_box(n, bnd, w);
        f(n, n, w.xt.view(), w.fx.view());
        crit = largest_residual(n, w.fx.view());
        for (int32_t i = 1; i <= n; ++i) w.xc(i) = w.xt(i);
        counter = counter + 1;
        if (!std::isfinite(crit)) {
            result.status = FixvmnStatus::not_finite;
            break;
        }
        if (!moved && crit > options.tolerance && when_stuck == WhenStuck::stop) break;
    }
    if (result.status == FixvmnStatus::limit) {
        if (!(crit > options.tolerance))
            result.status = FixvmnStatus::converged;
        else if (!moved)
            result.status = FixvmnStatus::stuck;
    }
    result.steps = counter - 1;
    result.residual = crit;
    for (int32_t i = 1; i <= n; ++i) x(i) = w.xc(i);
    return result;
}

} // namespace

bool CHECKBOUNDS(int32_t n, Vec<const double> x, Mat<const double> bnd) {
    detail::require_extent("CHECKBOUNDS", "x", x.extent(0), n);
    detail::require_extent("CHECKBOUNDS", "bnd", bnd.extent(0), n);
    detail::require_extent("CHECKBOUNDS", "bnd", bnd.extent(1), 2);
    for (int32_t i = 1; i <= n; ++i)
        if (x(i) < bnd(i, 1)) return true;
    for (int32_t i = 1; i <= n; ++i)
        if (x(i) > bnd(i, 2)) return true;
    return false;
}

FixvmnResult FIXVMN_RESULT(int32_t n, Vec<const double> x0, Mat<const double> bnd,
                           const SystemFunction& f, Vec<double> x, const FixvmnOptions& options) {
    return search("FIXVMN_RESULT", n, x0, bnd, f, x, options, WhenStuck::stop);
}

void FIXVMN(int32_t n, Vec<const double> x0, Mat<const double> bnd, const SystemFunction& f,
            Vec<double> x, std::ostream& out) {
    const FixvmnResult result =
        search("FIXVMN", n, x0, bnd, f, x, FixvmnOptions{}, WhenStuck::carry_on);
    // The two lines are all this routine can tell its caller, so they also
    // follow a search ended by a value that is not finite.
    if (result.status != FixvmnStatus::converged) {
        out << " Maximum number of iterations exceeded\n";
        out << " Returned solution may be missleaden\n";
    }
}

} // namespace olgui
