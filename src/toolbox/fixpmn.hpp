// Root of a function of one variable inside [bnd[0], bnd[1]]: Newton steps
// with a central-difference slope and step halving into the bounds.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace olgui {

// Ways to reach the search's result with less work. Each leaves every
// iterate, and so the result, exactly as the plain algorithm has it.
struct FixpmnSettings {
    // f is pure: a value already computed at the same point is reused.
    bool reuse_value = true;
    // The halving factor is found by bisection over its exponent instead of
    // one halving at a time (the trial point moves monotonically with it).
    bool fast_halving = true;
    // Once an iterate repeats, the remaining steps run round a known cycle;
    // the final iterate is then read off the recorded path.
    bool skip_cycles = true;
    // When f can prove itself constant between the iterate and the bound the
    // steps head for, the steps there are pure arithmetic.
    bool skip_flat = true;
};

// Scratch space for the recorded path of one search, one per task, and
// how the last search ended.
struct FixpmnPath {
    static constexpr int32_t capacity = 1000;
    std::array<double, capacity> x;
    int32_t steps = 0;       // Newton steps taken (or skipped over)
    int32_t period = 0;      // length of the cycle found, 0 if none
    bool exhausted = false;  // ran, or would have run, to the step limit
    int32_t evaluations = 0; // of f
    int32_t flat_checks = 0; // of f's constancy
};

// A function that can tell whether it takes one value on all of [lo, hi].
template <class F>
concept FlatAware = requires(const F& f, double a, double b, double& v) {
    { f.constant_on(a, b, v) } -> std::same_as<bool>;
};

// A function whose evaluations at several points can be shared out among
// threads, and that knows whether there is anyone to share them with.
template <class F>
concept Shareable = requires(const F& f, const double* x, double* v, int32_t n) {
    { f.share_work() } -> std::same_as<bool>;
    f.evaluate_together(x, v, n);
};

namespace fixpmn_detail {

inline constexpr double tolerance = double(0.001f);
inline constexpr double relative_step = double(0.01f);
inline constexpr int32_t limit = 1000;

inline bool outside(double x, const std::array<double, 2>& bnd) {
    return x < bnd[0] || x > bnd[1];
}

// x = xc + lambda * delta with lambda halved from 1 until x lies inside.
// lambda runs through the powers 2^-k down to 2^-1074 and then 0, where x
// is xc, which is inside.
inline double halve_into(double xc, double delta, const std::array<double, 2>& bnd, bool fast) {
    double lambda = 1;
    double x = xc + lambda * delta;
    if (!fast) {
        while (outside(x, bnd)) {
            lambda = 0.5 * lambda;
            x = xc + lambda * delta;
        }
        return x;
    }
    // The first few halvings one by one: that is where most steps end.
    int32_t k = 0;
    while (outside(x, bnd) && k < 8) {
        ++k;
        lambda = 0.5 * lambda;
        x = xc + lambda * delta;
    }
    if (!outside(x, bnd)) return x;
    // With xc inside, xc + 2^-k * delta moves monotonically towards xc as k
    // grows, so "outside" holds up to some k and never again after it.
    auto trial = [&](int32_t j) { return j > 1074 ? xc : xc + std::ldexp(1.0, -j) * delta; };
    int32_t lo = k, hi = 1075; // outside at lo, inside at hi
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (outside(trial(mid), bnd))
            lo = mid;
        else
            hi = mid;
    }
    return trial(hi);
}

inline double next_up(double v) {
    return std::nextafter(v, std::numeric_limits<double>::infinity());
}
inline double next_down(double v) {
    return std::nextafter(v, -std::numeric_limits<double>::infinity());
}

// f with a memory of the last few points it was evaluated at.
template <class F> class Memo {
  public:
    Memo(F& f, bool on, int32_t& count) : f_(f), on_(on), count_(count) {}
    double operator()(double a) {
        double v;
        if (known(a, v)) return v;
        v = f_(a);
        store(a, v);
        return v;
    }

    // Evaluates at once those of the points not known yet, when f can share
    // the work out; otherwise each waits until it is asked for.
    void prefetch(const std::array<double, 3>& points) {
        if constexpr (Shareable<F>) {
            if (!on_) return;
            std::array<double, 3> todo, values;
            int32_t n = 0;
            for (const double a : points) {
                double v;
                bool twice = false;
                for (int32_t i = 0; i < n; ++i) twice = twice || todo[i] == a;
                if (!twice && !known(a, v)) todo[n++] = a;
            }
            if (n < 2 || !f_.share_work()) return;
            f_.evaluate_together(todo.data(), values.data(), n);
            for (int32_t i = 0; i < n; ++i) store(todo[i], values[i]);
        }
    }

  private:
    bool known(double a, double& v) const {
        const uint64_t key = std::bit_cast<uint64_t>(a);
        if (on_)
            for (int32_t i = 0; i < size_; ++i)
                if (keys_[i] == key) {
                    v = values_[i];
                    return true;
                }
        return false;
    }

    void store(double a, double v) {
        ++count_;
        keys_[next_] = std::bit_cast<uint64_t>(a);
        values_[next_] = v;
        next_ = (next_ + 1) % slots;
        if (size_ < slots) ++size_;
    }

    static constexpr int32_t slots = 4;
    F& f_;
    bool on_;
    int32_t& count_;
    std::array<uint64_t, slots> keys_{};
    std::array<double, slots> values_{};
    int32_t next_ = 0, size_ = 0;
};

} // namespace fixpmn_detail

// Searches from x0 and stores the root, or the last iterate when the
// tolerance is not met within the step limit, in x. A start outside the
// bounds or at 0 is moved to the midpoint first, and a step that is not a
// finite number ends the search at the current iterate, so every result
// lies inside the bounds. The shortcuts need a path to record iterates in.
template <class F>
void FIXPMN(double x0, const std::array<double, 2>& bnd, F&& f, double& x,
            const FixpmnSettings& settings = {}, FixpmnPath* path = nullptr) {
    using namespace fixpmn_detail;
    using Fn = std::remove_reference_t<F>;
    if (!(x0 >= bnd[0] && x0 <= bnd[1]) || x0 == 0.0) x0 = (bnd[0] + bnd[1]) / 2; // NaN too
    const double h = relative_step * std::abs(x0);
    int32_t evaluations = 0;
    Memo<Fn> fm(f, settings.reuse_value, evaluations);
    const bool record = path != nullptr;
    const bool cycles = record && settings.skip_cycles;
    int32_t checkpoint = 0; // a step whose iterate is compared with every later one
    double xc = x0;
    int32_t counter = 1;
    double crit = 1;
    // Distance to the bound at the last failed constancy check; a new check
    // waits until the iterate has come much closer.
    double flat_gap = std::numeric_limits<double>::infinity();
    int32_t flat_checks = 0;
    if (record) path->x[0] = xc;
    auto finish = [&](int32_t period) {
        if (record) {
            path->steps = counter - 1;
            path->period = period;
            path->exhausted = period > 0 || (crit > tolerance && counter >= limit);
            path->evaluations = evaluations;
            path->flat_checks = flat_checks;
        }
    };
    // Records the iterate of the step just made; true when the search can
    // stop because its final iterate is known, which is then in x.
    auto accept = [&](double xn) {
        xc = xn;
        counter = counter + 1;
        if (!record) return false;
        const int32_t steps = counter - 1;
        path->x[steps] = xc;
        if (!cycles || !(crit > tolerance) || counter >= limit) return false;
        // The next iterate depends on the current one alone: a repeat means
        // the rest of the search runs round a cycle and never converges.
        int32_t j = -1;
        for (int32_t i = steps - 1; i >= 0 && i >= steps - 8; --i)
            if (path->x[i] == xc) {
                j = i;
                break;
            }
        if (j < 0 && checkpoint < steps - 8 && path->x[checkpoint] == xc) j = checkpoint;
        if ((steps & (steps - 1)) == 0) checkpoint = steps;
        if (j < 0) return false;
        const int32_t period = steps - j;
        const int32_t last = limit - 1; // steps of a full search
        x = path->x[j + (last - j) % period];
        finish(period);
        counter = limit;
        return true;
    };

    x = xc;
    while (crit > tolerance && counter < limit) {
        fm.prefetch({xc + h, xc - h, xc});
        const double d = (fm(xc + h) - fm(xc - h)) / (2 * h);
        const double fc = fm(xc);
        const double delta = -fc / d;
        if (!std::isfinite(delta)) {
            x = xc;
            finish(0);
            return;
        }
        if constexpr (FlatAware<Fn>) {
            // Heading for a bound B from close by, where xc + h and xc - h
            // are already those of B: wherever f is constant between xc and
            // B, so are the slope and the step, and the iterates there
            // follow by arithmetic alone.
            const double B = delta < 0 ? bnd[0] : bnd[1];
            const double gap = std::abs(xc - B);
            if (settings.skip_flat && record && xc != B && xc + h == B + h && xc - h == B - h &&
                gap * 0x1p20 <= flat_gap) {
                // The widest stretch from xc towards B, of a few tried,
                // where f is seen to be constant: edge is its far end.
                double edge = xc;
                bool flat = false;
                for (int32_t k = 1024; k >= 1 && !flat; k /= 4) {
                    double F0 = 0;
                    ++flat_checks;
                    if (delta < 0) {
                        edge = std::max(next_up(B), B + std::ldexp(gap, -k));
                        flat = edge <= xc && f.constant_on(edge, xc, F0);
                    } else {
                        edge = std::min(next_down(B), B - std::ldexp(gap, -k));
                        flat = edge >= xc && f.constant_on(xc, edge, F0);
                    }
                    flat = flat && std::bit_cast<uint64_t>(F0) == std::bit_cast<uint64_t>(fc);
                }
                if (!flat) {
                    flat_gap = gap;
                } else {
                    crit = std::abs(fc);
                    bool done = false;
                    while (true) {
                        x = halve_into(xc, delta, bnd, settings.fast_halving);
                        if (delta < 0 ? x < edge : x > edge) break; // beyond the stretch
                        if (accept(x)) return;
                        if (!(crit > tolerance) || counter >= limit) {
                            done = true;
                            break;
                        }
                    }
                    if (done) break;
                    crit = std::abs(fm(x));
                    if (accept(x)) return;
                    continue;
                }
            }
        }
        x = halve_into(xc, delta, bnd, settings.fast_halving);
        // With help at hand, the next step's points are worked out along
        // with this one's, in case the search goes on.
        fm.prefetch({x, x + h, x - h});
        crit = std::abs(fm(x));
        if (accept(x)) return;
    }
    finish(0);
}

} // namespace olgui
