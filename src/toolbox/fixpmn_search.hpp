// The search of FIXPMN (fixpmn.hpp): the plain algorithm in Search::run,
// each shortcut in a member of its own. Every shortcut leaves every
// iterate, and so the result, exactly as the plain algorithm has it.
#pragma once

#include "toolbox/fixpmn.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace olgui {

namespace fixpmn_detail {

// Halvings made one at a time before a bisection takes over: most steps
// that leave the bounds are back inside within these.
inline constexpr int32_t halvings_one_by_one = 8;
// 2^-1074 is the smallest positive double; one halving more gives 0.
inline constexpr int32_t last_halving = 1074;
// Earlier iterates each new one is compared with, besides the checkpoint.
inline constexpr int32_t recent_iterates = 8;
// After a failed constancy check the next waits until the iterate has come
// this many times closer to the bound, so that a search whose way to the
// bound is not constant pays for few checks.
inline constexpr double flat_retry_closer = 0x1p20;
// The stretches tried for constancy reach to within gap * 2^-k of the
// bound, the widest first: from k = 1024, where the power underflows and
// the stretch ends next to the bound, down by fours to half the gap.
inline constexpr std::array<int32_t, 6> flat_stretch_exponents = {1024, 256, 64, 16, 4, 1};

inline bool outside(double x, const std::array<double, 2>& bnd) {
    return x < bnd[0] || x > bnd[1];
}

// A start outside the bounds, undefined, or 0 (which would make h = 0)
// becomes the midpoint: from an xc inside, every halving loop ends.
inline double start_point(double x0, const std::array<double, 2>& bnd) {
    if (!(x0 >= bnd[0] && x0 <= bnd[1]) || x0 == 0.0) return (bnd[0] + bnd[1]) / 2;
    return x0;
}

// x = xc + lambda * delta with lambda halved from 1 until x lies inside.
// lambda runs through the powers 2^-k down to 2^-1074 and then 0, where x
// is xc, which is inside.
inline double halve_one_by_one(double xc, double delta, const std::array<double, 2>& bnd) {
    double lambda = 1;
    double x = xc + lambda * delta;
    while (outside(x, bnd)) {
        lambda = halving * lambda;
        x = xc + lambda * delta;
    }
    return x;
}

// The same point, with the exponent k of lambda = 2^-k found by bisection.
// Exact: every halving of a power of two is exact, so the k-th trial point
// is xc + 2^-k * delta; with xc inside it moves monotonically towards xc as
// k grows, so "outside" holds up to some k and never again after it.
inline double halve_by_bisection(double xc, double delta, const std::array<double, 2>& bnd) {
    double lambda = 1;
    double x = xc + lambda * delta;
    int32_t k = 0;
    while (outside(x, bnd) && k < halvings_one_by_one) {
        ++k;
        lambda = halving * lambda;
        x = xc + lambda * delta;
    }
    if (!outside(x, bnd)) return x;
    auto trial = [&](int32_t j) {
        return j > last_halving ? xc : xc + std::ldexp(1.0, -j) * delta;
    };
    int32_t lo = k, hi = last_halving + 1; // outside at lo, inside at hi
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

// The cycle check compares each iterate with the one at the last of these
// steps too, which catches cycles longer than the recent iterates.
inline bool is_checkpoint(int32_t steps) {
    return std::has_single_bit(static_cast<uint32_t>(steps));
}

// f with a memory of the last few points it was evaluated at. Exact, as f
// is pure: the value remembered is the value f would give again.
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

// One search: the plain loop in run(), each shortcut in a member of its own.
template <class F> class Search {
  public:
    Search(double x0, const std::array<double, 2>& bnd, F& f, const FixpmnSettings& settings,
           FixpmnPath* path)
        : bnd_(bnd), settings_(settings), path_(path), f_(f),
          fm_(f, settings.reuse_value, evaluations_) {
        xc_ = start_point(x0, bnd);
        h_ = relative_step * std::abs(xc_);
        if (path_ != nullptr) path_->x[0] = xc_;
    }

    // x receives the root, or the last iterate when the limit is reached.
    void run(double& x) {
        x = xc_;
        while (crit_ > tolerance && counter_ < iteration_limit) {
            fm_.prefetch({xc_ + h_, xc_ - h_, xc_});
            const double d = (fm_(xc_ + h_) - fm_(xc_ - h_)) / (2 * h_);
            const double fc = fm_(xc_);
            const double delta = -fc / d;
            if (!std::isfinite(delta)) {
                x = xc_; // no step to take: the result stays finite and inside
                no_step_ = true;
                break;
            }
            if constexpr (FlatAware<F>) {
                if (flat_ahead(delta, fc)) {
                    if (cross_flat(delta, fc, x)) return;
                    continue;
                }
            }
            x = halve(delta);
            // With help at hand, the next step's points are worked out along
            // with this one's, in case the search goes on.
            fm_.prefetch({x, x + h_, x - h_});
            crit_ = std::abs(fm_(x));
            if (take(x)) return;
        }
        finish(0);
    }

    // The search ended on a step that was not a finite number.
    bool no_step() const { return no_step_; }
    // abs(f) at the last iterate evaluated.
    double residual() const { return crit_; }

  private:
    double halve(double delta) const {
        return settings_.fast_halving ? halve_by_bisection(xc_, delta, bnd_)
                                      : halve_one_by_one(xc_, delta, bnd_);
    }

    // xc = x and counter + 1. True when the search can stop because its
    // final iterate is known, which is then in x.
    bool take(double& x) {
        xc_ = x;
        counter_ = counter_ + 1;
        if (path_ == nullptr) return false;
        const int32_t steps = counter_ - 1;
        path_->x[steps] = xc_;
        return settings_.skip_cycles && ends_in_cycle(steps, x);
    }

    // The next iterate depends on the current one alone: once an iterate
    // repeats, the rest of the search runs round a cycle without meeting
    // the tolerance, and the iterate the full search ends on is read off
    // the path.
    bool ends_in_cycle(int32_t steps, double& x) {
        if (!(crit_ > tolerance) || counter_ >= iteration_limit) return false;
        int32_t j = -1;
        for (int32_t i = steps - 1; i >= 0 && i >= steps - recent_iterates; --i)
            if (path_->x[i] == xc_) {
                j = i;
                break;
            }
        if (j < 0 && checkpoint_ < steps - recent_iterates && path_->x[checkpoint_] == xc_)
            j = checkpoint_;
        if (is_checkpoint(steps)) checkpoint_ = steps;
        if (j < 0) return false;
        const int32_t period = steps - j;
        const int32_t last = iteration_limit - 1; // steps of a full search
        x = path_->x[j + (last - j) % period];
        finish(period);
        return true;
    }

    // Heading for a bound B from close by, where xc + h and xc - h are
    // already B + h and B - h: wherever f is constant between xc and B, the
    // slope, f(xc) and so the step stay what they are, and the iterates
    // there follow by arithmetic alone. True when the widest stretch of a
    // few tried is seen to be constant; its far end is then in edge_.
    bool flat_ahead(double delta, double fc) {
        const double B = delta < 0 ? bnd_[0] : bnd_[1];
        const double gap = std::abs(xc_ - B);
        if (!(settings_.skip_flat && path_ != nullptr && xc_ != B && xc_ + h_ == B + h_ &&
              xc_ - h_ == B - h_ && gap * flat_retry_closer <= flat_gap_))
            return false;
        for (const int32_t k : flat_stretch_exponents) {
            double F0 = 0;
            bool flat;
            ++flat_checks_;
            if (delta < 0) {
                edge_ = std::max(next_up(B), B + std::ldexp(gap, -k));
                flat = edge_ <= xc_ && f_.constant_on(edge_, xc_, F0);
            } else {
                edge_ = std::min(next_down(B), B - std::ldexp(gap, -k));
                flat = edge_ >= xc_ && f_.constant_on(xc_, edge_, F0);
            }
            if (flat && std::bit_cast<uint64_t>(F0) == std::bit_cast<uint64_t>(fc)) return true;
        }
        flat_gap_ = gap;
        return false;
    }

    // The steps that land on the constant stretch, where abs(f) is abs(fc),
    // then the one that leaves it. True when the search can stop, its final
    // iterate in x.
    bool cross_flat(double delta, double fc, double& x) {
        crit_ = std::abs(fc);
        while (true) {
            x = halve(delta);
            if (delta < 0 ? x < edge_ : x > edge_) break; // beyond the stretch
            if (take(x)) return true;
            if (!(crit_ > tolerance) || counter_ >= iteration_limit) return false;
        }
        crit_ = std::abs(fm_(x));
        return take(x);
    }

    void finish(int32_t period) {
        if (path_ == nullptr) return;
        path_->steps = counter_ - 1;
        path_->period = period;
        path_->exhausted = period > 0 || (crit_ > tolerance && counter_ >= iteration_limit);
        path_->evaluations = evaluations_;
        path_->flat_checks = flat_checks_;
    }

    const std::array<double, 2> bnd_;
    const FixpmnSettings settings_;
    FixpmnPath* const path_; // the shortcuts that need one only with one
    F& f_;
    int32_t evaluations_ = 0;
    Memo<F> fm_;
    double xc_ = 0;
    double h_ = 0; // fixed for the whole search
    int32_t counter_ = 1;
    double crit_ = 1;
    int32_t checkpoint_ = 0; // the step whose iterate every later one is compared with
    // Distance to the bound at the last failed constancy check.
    double flat_gap_ = std::numeric_limits<double>::infinity();
    int32_t flat_checks_ = 0;
    double edge_ = 0; // far end of the constant stretch ahead
    bool no_step_ = false;
};

} // namespace fixpmn_detail

template <class F>
void FIXPMN(double x0, const std::array<double, 2>& bnd, F&& f, double& x,
            const FixpmnSettings& settings, FixpmnPath* path) {
    fixpmn_detail::Search<std::remove_reference_t<F>>(x0, bnd, f, settings, path).run(x);
}

template <class F>
FixpmnResult FIXPMN_RESULT(double x0, const std::array<double, 2>& bnd, F&& f,
                           const FixpmnSettings& settings) {
    FixpmnPath path;
    FixpmnResult r;
    fixpmn_detail::Search<std::remove_reference_t<F>> search(x0, bnd, f, settings, &path);
    search.run(r.root);
    r.status = search.no_step()                ? FixpmnStatus::no_step
               : path.exhausted                ? FixpmnStatus::limit
               : std::isnan(search.residual()) ? FixpmnStatus::undefined
                                               : FixpmnStatus::converged;
    r.steps = path.period > 0 ? fixpmn_detail::iteration_limit - 1 : path.steps;
    r.evaluations = path.evaluations;
    return r;
}

} // namespace olgui
