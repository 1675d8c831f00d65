#include "parallel/spin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace olgui {
namespace {

// Enough threads to crowd the gate, but no more than the machine runs at
// once: a thread put to sleep inside holds up the one waiting.
int32_t team_size() {
    return std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 2, 8);
}

// What a gate guards: set up for one round, read by everyone inside. Plain
// data, as a round's pieces are.
struct Guarded {
    int64_t round = 0;
    int64_t copy = 0;
};

// Threads go in and out without pause while one closes the gate, changes
// what it guards and opens it for the next round. Whoever is let in must
// find the round it asked for, set up in full; a thread that read the
// round before the gate closed and counted itself in only afterwards would
// find the next round, or one half set up.
TEST(EntryGate, NobodyIsInsideWhileTheNextRoundIsSetUp) {
    const int32_t team = team_size();
    constexpr int64_t rounds = 20000;
    EntryGate gate(team);
    Guarded guarded{1, 1};
    gate.open(1);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> entries{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int32_t me = 1; me < team; ++me)
        threads.emplace_back([&, me] {
            uint32_t turns = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                const int32_t round = gate.round();
                if (round == 0 || !gate.enter(me, round)) {
                    spin_turn(turns);
                    continue;
                }
                if (guarded.round != round || guarded.copy != round)
                    wrong.fetch_add(1, std::memory_order_relaxed);
                entries.fetch_add(1, std::memory_order_relaxed);
                gate.leave(me);
            }
        });
    for (int32_t round = 2; round <= rounds; ++round) {
        // Not before someone has been in: the round must be crowded.
        uint32_t turns = 0;
        for (const int64_t before = entries.load(); entries.load() == before;) spin_turn(turns);
        gate.close();
        guarded.round = round;
        guarded.copy = round;
        gate.open(round);
    }
    stop.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The pattern of the workers' ages: a team takes the pieces of a round,
// and whoever completes the last piece closes the gate, sets up the next
// round, of another size, and opens it, while the others keep coming.
// Every piece must be taken exactly once, and only in its own round.
TEST(EntryGate, ThousandsOfRoundsEachSetUpByWhoeverEndsTheOneBefore) {
    const int32_t team = team_size();
    constexpr int32_t rounds = 5000;
    EntryGate gate(team);
    std::vector<int32_t> piece_round; // what each piece was set up for
    std::vector<int32_t> taken;       // how often each piece was taken
    std::atomic<int32_t> next{0}, remaining{0}, current{0};
    std::atomic<int64_t> wrong{0};
    auto set_up = [&](int32_t round) {
        const int32_t n = 1 + (round * 7) % (3 * team);
        piece_round.assign(std::size_t(n), round);
        taken.assign(std::size_t(n), 0);
        next.store(0, std::memory_order_relaxed);
        remaining.store(n, std::memory_order_relaxed);
    };
    auto worker = [&](int32_t me) {
        uint32_t turns = 0;
        for (;;) {
            const int32_t round = current.load(std::memory_order_acquire);
            if (round > rounds) return;
            if (!gate.enter(me, round)) {
                spin_turn(turns);
                continue;
            }
            bool last = false;
            const int32_t n = static_cast<int32_t>(piece_round.size());
            const int32_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i < n) {
                if (piece_round[std::size_t(i)] != round)
                    wrong.fetch_add(1, std::memory_order_relaxed);
                ++taken[std::size_t(i)];
                last = remaining.fetch_sub(1, std::memory_order_acq_rel) == 1;
            }
            gate.leave(me);
            if (!last) continue;
            gate.close();
            if (std::count(taken.begin(), taken.end(), 1) != n)
                wrong.fetch_add(1, std::memory_order_relaxed);
            if (round < rounds) {
                set_up(round + 1);
                gate.open(round + 1);
            }
            current.store(round + 1, std::memory_order_release);
        }
    };
    set_up(1);
    gate.open(1);
    current.store(1);
    std::vector<std::thread> threads;
    for (int32_t me = 1; me < team; ++me) threads.emplace_back(worker, me);
    worker(0);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace olgui
