// Waiting by spinning, for the short waits between threads of one team
// where sleeping and waking would cost more than the wait itself. Every so
// often a waiter yields, so that on a machine with more threads than cores
// the thread waited for gets to run.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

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

// Lets the threads of a team into something set up for one round at a
// time, and lets the thread that sets it up for the next round wait until
// all are out. Each thread says it is in on a line of its own, so that
// coming and going costs no hand-over between cores, and looks at the
// round before it says so, so that a stream of threads coming and going
// cannot keep the thread that waits from seeing all out.
class EntryGate {
  public:
    explicit EntryGate(int32_t team) : inside_(std::size_t(team)) {}

    // Whether thread `me` is in, for round `round` (never 0).
    bool enter(int32_t me, int32_t round) {
        if (round_.load(std::memory_order_acquire) != round) return false;
        std::atomic<bool>& in = inside_[std::size_t(me)].in;
        in.store(true, std::memory_order_seq_cst);
        if (round_.load(std::memory_order_seq_cst) == round) return true;
        in.store(false, std::memory_order_release);
        return false;
    }
    void leave(int32_t me) { inside_[std::size_t(me)].in.store(false, std::memory_order_release); }

    // Closes the gate and waits until nobody is in.
    void close() {
        round_.store(0, std::memory_order_seq_cst);
        uint32_t turns = 0;
        for (const Slot& slot : inside_)
            while (slot.in.load(std::memory_order_seq_cst)) spin_turn(turns);
    }
    void open(int32_t round) { round_.store(round, std::memory_order_seq_cst); }
    int32_t round() const { return round_.load(std::memory_order_acquire); }

  private:
    struct alignas(64) Slot {
        std::atomic<bool> in{false};
    };
    alignas(64) std::atomic<int32_t> round_{0};
    std::vector<Slot> inside_;
};

} // namespace olgui
