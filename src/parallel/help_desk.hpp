// Lets threads that have run out of work take evaluations of a function
// off those still searching for its root. Towards the end of a round a few
// long root searches are often all that is left; with help, each step of
// such a search evaluates its points at the same time.
//
// An owner offers points on its own jobs, evaluates the rest itself and
// then takes back every offer nobody has taken, or waits until the helper
// that took it is done: a value is read only once its helper has written
// it. A helper watches one job at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace olgui {

// A function of one double as a helper sees it: a plain function and what
// it is evaluated on, so that the desk knows nothing of what it evaluates.
struct Evaluation {
    double (*call)(const void* on, double x) = nullptr;
    const void* on = nullptr;

    template <class F> static Evaluation of(const F& f) {
        return {[](const void* p, double x) { return (*static_cast<const F*>(p))(x); }, &f};
    }
    double operator()(double x) const { return call(on, x); }
};

class HelpDesk {
  public:
    // Points a step may evaluate together: x and x plus and minus h.
    static constexpr int32_t most_points = 3;

    explicit HelpDesk(int32_t threads)
        : jobs_(std::size_t(threads) * per_owner), owners_(std::size_t(threads)) {}

    // Ready for a team of `team` threads: nobody offering, helping or
    // resting. Not while the team is at work.
    void reset(int32_t team);

    // Whether anyone is waiting for the owner's offers.
    bool has_helper(int32_t owner) const {
        for (int32_t i = 0; i < per_owner; ++i)
            if (jobs_[std::size_t(owner) * per_owner + i].helper.load(std::memory_order_relaxed) >=
                0)
                return true;
        return false;
    }

    // f at x[0 .. n-1] into v, n at most most_points: the owner offers
    // what its helpers can take, and evaluates the rest.
    template <class F>
    void evaluate(int32_t owner, const F& f, const double* x, double* v, int32_t n) {
        const uint32_t offered = offer(owner, Evaluation::of(f), x, n);
        for (int32_t i = 0; i < n; ++i)
            if ((offered >> i & 1) == 0) v[i] = f(x[i]);
        collect(owner, x, v, n, offered);
    }

    // The owner's search has run long, or has ended.
    void mark_long(int32_t owner, bool on) {
        owners_[owner].long_search.store(on, std::memory_order_relaxed);
    }

    // Helps with a long search that still has room for a helper, while it
    // lasts. Whether it helped.
    bool help_long_search(const std::atomic<int32_t>& remaining, int32_t helper);

    // Once a thread has no more work of its own: helps anyone, until
    // `remaining` falls to 0. Meanwhile nobody waits to help it.
    void help_until_done(const std::atomic<int32_t>& remaining, int32_t helper);

  private:
    static constexpr int32_t per_owner = 2;
    static_assert(per_owner >= most_points - 1);
    enum : int32_t { free, offered, taken, done };
    struct alignas(64) Job {
        std::atomic<int32_t> state{free};
        std::atomic<int32_t> helper{-1}; // the one watching this job
        Evaluation f;
        double x = 0;
        double value = 0;
    };
    struct alignas(64) Owner {
        std::atomic<bool> resting{false};     // has no more work of its own
        std::atomic<bool> long_search{false}; // see mark_long
    };
    // Offers x[1 ..] to the helpers there are; bit i is set for each
    // offered. Then the owner's values of the rest, then collect.
    uint32_t offer(int32_t owner, Evaluation f, const double* x, int32_t n);
    void collect(int32_t owner, const double* x, double* v, int32_t n, uint32_t offered);
    bool attach(std::size_t job, int32_t helper);
    void serve(Job& job, const std::atomic<int32_t>& remaining,
               const std::atomic<bool>* while_on = nullptr);

    std::vector<Job> jobs_;
    std::vector<Owner> owners_;
};

// A function F of the root search, with the desk of its round: what the
// search evaluates a step at a time is shared out when a helper is there.
template <class F> struct Helped {
    const F& f;
    HelpDesk* desk; // none when the round runs on one thread
    int32_t owner;
    // Evaluations after which a search counts as long (about 100 steps),
    // where most end in a few.
    static constexpr int32_t long_search = 300;
    mutable int32_t evaluations = 0;

    ~Helped() {
        if (desk != nullptr && evaluations >= long_search) desk->mark_long(owner, false);
    }

    double operator()(double x) const {
        count(1);
        return f(x);
    }
    bool constant_on(double lo, double hi, double& value) const requires
        requires(const F& g, double& v) {
        g.constant_on(lo, hi, v);
    }
    { return f.constant_on(lo, hi, value); }
    bool share_work() const { return desk != nullptr && desk->has_helper(owner); }
    void evaluate_together(const double* x, double* v, int32_t n) const {
        count(n);
        desk->evaluate(owner, f, x, v, n);
    }

  private:
    void count(int32_t n) const {
        const bool was_long = evaluations >= long_search;
        evaluations += n;
        if (desk != nullptr && !was_long && evaluations >= long_search)
            desk->mark_long(owner, true);
    }
};

} // namespace olgui
