#include "toolbox/broyden_box.hpp"

#include "toolbox/lapack.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace olgui {

namespace {

using Vector = std::vector<double>;

double largest(const Vector& f) {
    double r = 0;
    for (const double v : f) r = std::max(r, std::abs(v));
    return r;
}

// What a step must lower: the sum of squares sees every equation, also
// one that is not the largest.
double squares(const Vector& f) {
    double r = 0;
    for (const double v : f) r += v * v;
    return r;
}

bool finite(const Vector& f) {
    return std::all_of(f.begin(), f.end(), [](double v) { return std::isfinite(v); });
}

void require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument("broyden_root: " + what);
}

void check(std::size_t n, const BroydenOptions& s) {
    require(n >= 1, "needs at least one unknown");
    require(s.lower.size() == n && s.upper.size() == n && s.steps.size() == n,
            "the bounds and steps must have one entry per unknown");
    for (std::size_t j = 0; j < n; ++j) {
        require(std::isfinite(s.lower[j]) && std::isfinite(s.upper[j]) && s.lower[j] <= s.upper[j],
                "the bounds of unknown " + std::to_string(j + 1) + " hold no number");
        require(s.steps[j] > 0 && std::isfinite(s.steps[j]),
                "the step of unknown " + std::to_string(j + 1) + " is not positive");
    }
    require(s.tolerance >= 0, "the tolerance is negative or not a number");
    require(s.max_evaluations >= 1, "max_evaluations below 1");
}

// Solves J d = rhs by LU with partial pivoting; false when J is singular.
bool solve(std::size_t n, const Vector& jacobian, const Vector& rhs, Vector& d) {
    const lapack::Int nn = static_cast<lapack::Int>(n), one = 1;
    Vector a(n * n); // column-major for LAPACK
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) a[j * n + i] = jacobian[i * n + j];
    std::vector<lapack::Int> pivots(n);
    d = rhs;
    lapack::Int info = 0;
    lapack::dgesv_(&nn, &one, a.data(), &nn, pivots.data(), d.data(), &nn, &info);
    return info == 0 && finite(d);
}

// The least-squares solution of the n equations J d = rhs in the unknowns
// not held, the held ones at 0.
bool solve_held(std::size_t n, const Vector& jacobian, const Vector& rhs,
                const std::vector<int>& held, Vector& d) {
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < n; ++j)
        if (held[j] == 0) free.push_back(j);
    d.assign(n, 0);
    if (free.empty()) return true;
    const lapack::Int m = static_cast<lapack::Int>(n), k = static_cast<lapack::Int>(free.size());
    const lapack::Int one = 1;
    Vector a(n * free.size()); // column-major
    for (std::size_t c = 0; c < free.size(); ++c)
        for (std::size_t i = 0; i < n; ++i) a[c * n + i] = jacobian[i * n + free[c]];
    Vector b = rhs;
    double size = 0;
    lapack::Int info = 0, query = -1;
    lapack::dgels_("N", &m, &k, &one, a.data(), &m, b.data(), &m, &size, &query, &info, 1);
    const lapack::Int lwork = static_cast<lapack::Int>(size);
    Vector work(static_cast<std::size_t>(lwork > 1 ? lwork : 1));
    lapack::dgels_("N", &m, &k, &one, a.data(), &m, b.data(), &m, work.data(), &lwork, &info, 1);
    if (info != 0) return false;
    for (std::size_t c = 0; c < free.size(); ++c) d[free[c]] = b[c];
    return finite(d);
}

// The Newton step J d = -f. An unknown on a bound that the step would push
// further out is held there (-1 on the lower, +1 on the upper bound), and
// the others take the least-squares step of all equations with it held.
bool newton_step(std::size_t n, const Vector& jacobian, const Vector& f, const Vector& x,
                 const BroydenOptions& s, Vector& d, std::vector<int>& held) {
    Vector minus_f(n);
    for (std::size_t i = 0; i < n; ++i) minus_f[i] = -f[i];
    held.assign(n, 0);
    if (!solve(n, jacobian, minus_f, d)) return false;
    for (std::size_t round = 0; round < n; ++round) {
        bool more = false;
        for (std::size_t j = 0; j < n; ++j) {
            if (held[j] != 0) continue;
            if (x[j] >= s.upper[j] && d[j] > 0) held[j] = 1;
            if (x[j] <= s.lower[j] && d[j] < 0) held[j] = -1;
            more = more || held[j] != 0;
        }
        if (!more) return true;
        if (!solve_held(n, jacobian, minus_f, held, d)) return false;
    }
    return true;
}

// The search's state and the evaluations it has made.
class Search {
  public:
    Search(const RoughSystem& f, const BroydenOptions& s, std::size_t n) : f_(f), s_(s), n_(n) {}

    SystemValue evaluate(const Vector& x) {
        ++r.evaluations;
        return f_(x);
    }
    bool can_evaluate(int32_t count) const { return r.evaluations + count <= s_.max_evaluations; }

    // Forward differences from x, backwards where forwards leaves the box.
    bool differences(const Vector& x, const Vector& fx) {
        Vector xh = x;
        for (std::size_t j = 0; j < n_; ++j) {
            const double h = x[j] + s_.steps[j] <= s_.upper[j] ? s_.steps[j] : -s_.steps[j];
            xh[j] = x[j] + h;
            const SystemValue v = evaluate(xh);
            xh[j] = x[j];
            if (v.f.size() != n_ || !finite(v.f)) return false;
            for (std::size_t i = 0; i < n_; ++i) r.jacobian[i * n_ + j] = (v.f[i] - fx[i]) / h;
        }
        ++r.differences;
        r.differenced = r.jacobian;
        return true;
    }

    // Broyden's update J += (y - J s) s' D / (s' D s), with D = diag(1 / h^2)
    // so that no unknown's units weigh more than another's.
    void update(const Vector& step, const Vector& change) {
        double norm = 0;
        for (std::size_t j = 0; j < n_; ++j)
            norm += step[j] * step[j] / (s_.steps[j] * s_.steps[j]);
        if (!(norm > 0)) return;
        for (std::size_t i = 0; i < n_; ++i) {
            double predicted = 0;
            for (std::size_t j = 0; j < n_; ++j) predicted += r.jacobian[i * n_ + j] * step[j];
            const double miss = change[i] - predicted;
            for (std::size_t j = 0; j < n_; ++j)
                r.jacobian[i * n_ + j] += miss * step[j] / (s_.steps[j] * s_.steps[j]) / norm;
        }
        ++r.updates;
    }

    BroydenResult r;

  private:
    const RoughSystem& f_;
    const BroydenOptions& s_;
    std::size_t n_;
};

} // namespace

BroydenResult broyden_root(const RoughSystem& f, const std::vector<double>& x0,
                           const BroydenOptions& s) {
    const std::size_t n = x0.size();
    check(n, s);
    Search search(f, s, n);
    BroydenResult& r = search.r;
    r.pinned.assign(n, 0);
    r.jacobian.assign(n * n, 0);
    r.x = x0;
    for (std::size_t j = 0; j < n; ++j) r.x[j] = std::clamp(x0[j], s.lower[j], s.upper[j]);
    SystemValue v = search.evaluate(r.x);
    r.f = v.f;
    auto finish = [&](BroydenStatus status) {
        r.status = status;
        r.residual = largest(r.f);
        return r;
    };
    if (v.f.size() != n || !finite(v.f)) return finish(BroydenStatus::not_finite);
    auto meets = [&](const SystemValue& value) {
        return value.may_end && largest(value.f) <= s.tolerance;
    };
    if (meets(v)) return finish(BroydenStatus::converged);
    if (!search.can_evaluate(static_cast<int32_t>(n))) return finish(BroydenStatus::limit);
    if (!search.differences(r.x, r.f)) return finish(BroydenStatus::not_finite);
    bool fresh = true; // no step taken since the differences
    double length = 1; // of the Newton step, halved after a long step fails from fresh differences
    while (true) {
        if (!search.can_evaluate(1)) return finish(BroydenStatus::limit);
        Vector d;
        std::vector<int> held;
        if (!newton_step(n, r.jacobian, r.f, r.x, s, d, held))
            return finish(BroydenStatus::singular);
        const bool holds = std::any_of(held.begin(), held.end(), [](int h) { return h != 0; });
        Vector xt(n);
        bool moves = false, long_step = false;
        for (std::size_t j = 0; j < n; ++j) {
            xt[j] = std::clamp(r.x[j] + length * d[j], s.lower[j], s.upper[j]);
            moves = moves || xt[j] != r.x[j];
            long_step = long_step || std::abs(xt[j] - r.x[j]) >= s.steps[j];
        }
        if (!moves) {
            if (holds) {
                r.pinned = held;
                return finish(BroydenStatus::bound);
            }
            return finish(BroydenStatus::stalled);
        }
        const SystemValue vt = search.evaluate(xt);
        const bool usable = vt.f.size() == n && finite(vt.f);
        if (usable && long_step) {
            Vector step(n), change(n);
            for (std::size_t j = 0; j < n; ++j) step[j] = xt[j] - r.x[j];
            for (std::size_t i = 0; i < n; ++i) change[i] = vt.f[i] - r.f[i];
            search.update(step, change);
        }
        // A point that meets the tolerance ends the search though a rough
        // one before it had smaller values.
        if (usable && (meets(vt) || squares(vt.f) < squares(r.f))) {
            r.x = xt;
            r.f = vt.f;
            fresh = false;
            length = 1;
            if (meets(vt)) return finish(BroydenStatus::converged);
            continue;
        }
        // The step did not help: differences afresh where the model is
        // old; a shorter step where it is new; the end where even a step
        // shorter than the differences does not help, since below them the
        // model knows nothing.
        if (!fresh) {
            if (!search.can_evaluate(static_cast<int32_t>(n))) return finish(BroydenStatus::limit);
            if (!search.differences(r.x, r.f)) return finish(BroydenStatus::not_finite);
            fresh = true;
            length = 1;
            continue;
        }
        if (!long_step) {
            if (holds) {
                r.pinned = held;
                return finish(BroydenStatus::bound);
            }
            return finish(BroydenStatus::stalled);
        }
        length /= 2;
    }
}

} // namespace olgui
