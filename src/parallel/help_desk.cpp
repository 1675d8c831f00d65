#include "parallel/help_desk.hpp"

#include "parallel/spin.hpp"

namespace olgui {

void HelpDesk::reset(int32_t team) {
    for (Job& job : jobs_) {
        job.state.store(free, std::memory_order_relaxed);
        job.helper.store(-1, std::memory_order_relaxed);
    }
    // Places beyond the team have no owner to help.
    for (std::size_t i = 0; i < owners_.size(); ++i) {
        owners_[i].resting.store(int32_t(i) >= team, std::memory_order_relaxed);
        owners_[i].long_search.store(false, std::memory_order_relaxed);
    }
}

uint32_t HelpDesk::offer(int32_t owner, Evaluation f, const double* x, int32_t n) {
    Job* mine = &jobs_[std::size_t(owner) * per_owner];
    uint32_t offered = 0;
    for (int32_t i = 1; i < n; ++i) {
        Job& job = mine[i - 1];
        if (job.helper.load(std::memory_order_relaxed) < 0) continue;
        job.f = f;
        job.x = x[i];
        job.state.store(HelpDesk::offered, std::memory_order_release);
        offered |= 1u << i;
    }
    return offered;
}

void HelpDesk::collect(int32_t owner, const double* x, double* v, int32_t n, uint32_t offered) {
    Job* mine = &jobs_[std::size_t(owner) * per_owner];
    for (int32_t i = 1; i < n; ++i) {
        if ((offered >> i & 1) == 0) continue;
        Job& job = mine[i - 1];
        // Taken back if its helper has gone, or not yet got round to it.
        int32_t expected = HelpDesk::offered;
        if (job.state.compare_exchange_strong(expected, free, std::memory_order_acquire)) {
            v[i] = job.f(x[i]);
            continue;
        }
        uint32_t turns = 0;
        while (job.state.load(std::memory_order_acquire) != done) spin_turn(turns);
        v[i] = job.value;
        job.state.store(free, std::memory_order_relaxed);
    }
}

bool HelpDesk::attach(std::size_t job, int32_t helper) {
    int32_t none = -1;
    return jobs_[job].helper.load(std::memory_order_relaxed) == -1 &&
           jobs_[job].helper.compare_exchange_strong(none, helper, std::memory_order_acquire);
}

// Serves one job's owner until the work is done, the owner has offered
// nothing for a while, or `while_on` goes off.
void HelpDesk::serve(Job& job, const std::atomic<int32_t>& remaining,
                     const std::atomic<bool>* while_on) {
    constexpr int32_t patience = 2000; // pauses, some tens of microseconds
    int32_t quiet = 0;
    uint32_t turns = 0;
    while (quiet < patience && remaining.load(std::memory_order_acquire) > 0 &&
           (while_on == nullptr || while_on->load(std::memory_order_relaxed))) {
        if (job.state.load(std::memory_order_relaxed) != offered) {
            ++quiet;
            spin_turn(turns);
            continue;
        }
        quiet = 0;
        int32_t expected = offered;
        if (!job.state.compare_exchange_strong(expected, taken, std::memory_order_acquire))
            continue;
        job.value = job.f(job.x);
        job.state.store(done, std::memory_order_release);
    }
    job.helper.store(-1, std::memory_order_release);
}

bool HelpDesk::help_long_search(const std::atomic<int32_t>& remaining, int32_t helper) {
    for (std::size_t owner = 0; owner < owners_.size(); ++owner) {
        const std::atomic<bool>& on = owners_[owner].long_search;
        if (int32_t(owner) == helper || !on.load(std::memory_order_relaxed)) continue;
        for (std::size_t j = owner * per_owner; j < (owner + 1) * per_owner; ++j)
            if (attach(j, helper)) {
                serve(jobs_[j], remaining, &on);
                return true;
            }
    }
    return false;
}

void HelpDesk::help_until_done(const std::atomic<int32_t>& remaining, int32_t helper) {
    owners_[helper].resting.store(true, std::memory_order_relaxed);
    // Each helper keeps to one job and watches it alone, so an offer costs
    // its owner a single hand-over; one that stays unused is given up.
    std::size_t at = std::size_t(helper) * per_owner;
    uint32_t turns = 0;
    while (remaining.load(std::memory_order_acquire) > 0) {
        at = at + 1 == jobs_.size() ? 0 : at + 1;
        if (owners_[at / per_owner].resting.load(std::memory_order_relaxed) ||
            !attach(at, helper)) {
            spin_turn(turns);
            continue;
        }
        serve(jobs_[at], remaining);
    }
    owners_[helper].resting.store(false, std::memory_order_relaxed);
}

} // namespace olgui
