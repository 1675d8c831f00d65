// Lets threads that have run out of cells to search take evaluations of
// the hours condition off those still searching. Towards the end of an age
// a few cells with long root searches are often all that is left; with
// help, each step of such a search evaluates its points at the same time.
#pragma once

#include "household/foc.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

namespace olgui {

class HelpDesk {
  public:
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

    // f at x[0 .. n-1] into v, n at most 3: the owner offers
    // what its helpers can take, and evaluates the rest.
    void evaluate(int32_t owner, const HoursCondition& f, const double* x, double* v, int32_t n);

    // The owner's search has run long, or has ended.
    void mark_long(int32_t owner, bool on) {
        owners_[owner].long_search.store(on, std::memory_order_relaxed);
    }

    // Helps with a long search that still has room for a helper, while it
    // lasts. Whether it helped.
    bool help_long_search(const std::atomic<int32_t>& remaining, int32_t helper);

    // Once a thread has no more cells to search: helps anyone, until
    // `remaining` falls to 0. Meanwhile nobody waits to help it.
    void help_until_done(const std::atomic<int32_t>& remaining, int32_t helper);

  private:
    static constexpr int32_t per_owner = 2;
    enum : int32_t { free, offered, taken, done };
    struct alignas(64) Job {
        std::atomic<int32_t> state{free};
        std::atomic<int32_t> helper{-1}; // the one watching this job
        const HoursCondition* f = nullptr;
        double x = 0;
        double value = 0;
    };
    struct alignas(64) Owner {
        std::atomic<bool> resting{false};     // has no more cells to search
        std::atomic<bool> long_search{false}; // see mark_long
    };
    bool attach(std::size_t job, int32_t helper);
    void serve(Job& job, const std::atomic<int32_t>& remaining,
               const std::atomic<bool>* while_on = nullptr);

    std::vector<Job> jobs_;
    std::vector<Owner> owners_;
};

// The hours condition of one search, with the desk of its age.
struct SharedCondition {
    const HoursCondition& f;
    HelpDesk* desk; // none when the age runs on one thread
    int32_t owner;
    // Evaluations after which a search counts as long (about 100 steps),
    // where most end in a few.
    static constexpr int32_t long_search = 300;
    mutable int32_t evaluations = 0;

    ~SharedCondition() {
        if (desk != nullptr && evaluations >= long_search) desk->mark_long(owner, false);
    }

    double operator()(double l) const {
        count(1);
        return f(l);
    }
    bool constant_on(double lo, double hi, double& value) const {
        return f.constant_on(lo, hi, value);
    }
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
