// Waiting by spinning, for the short waits between threads of one team
// where sleeping and waking would cost more than the wait itself. Every so
// often a waiter yields, so that on a machine with more threads than cores
// the thread waited for gets to run.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace olgui {

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// One more turn of a wait: pauses, and yields on every 1024th turn.
inline void spin_turn(uint32_t& turns) {
    spin_pause();
    if ((++turns & 1023) == 0) std::this_thread::yield();
}

// A barrier for a team of threads, used over and over.
class SpinBarrier {
  public:
    explicit SpinBarrier(int32_t team) : team_(team) {}

    // For a team found to be of another size: every member says so before
    // its first wait.
    void resize(int32_t team) { team_.store(team, std::memory_order_relaxed); }

    void wait() {
        const uint32_t round = round_.load(std::memory_order_acquire);
        const int32_t team = team_.load(std::memory_order_relaxed);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) == team - 1) {
            arrived_.store(0, std::memory_order_relaxed);
            round_.store(round + 1, std::memory_order_release);
            return;
        }
        uint32_t turns = 0;
        while (round_.load(std::memory_order_acquire) == round) spin_turn(turns);
    }

  private:
    std::atomic<int32_t> team_;
    alignas(64) std::atomic<int32_t> arrived_{0};
    alignas(64) std::atomic<uint32_t> round_{0};
};

} // namespace olgui
