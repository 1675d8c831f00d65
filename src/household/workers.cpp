// The working ages solved backwards by one team of threads. Each age is
// cut into pieces (age_pieces.hpp); the thread that finishes an age's last
// piece closes the age and opens the next, while the others go on: with
// searches found ahead (hours_ahead.hpp), a thread may still be searching
// for the age below when the age above closes.
#include "household/workers.hpp"

#include "household/age_pieces.hpp"
#include "household/columns.hpp"
#include "household/hours_ahead.hpp"
#include "household/worker_cell.hpp"
#include "inputs/scenario.hpp"
#include "parallel/spin.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <omp.h>
#include <vector>

namespace olgui {

namespace {

// Ages `from` down to `to`, telling `progress`, if there is one, after each.
class AgeLoop {
  public:
    AgeLoop(const PeriodProblem& m, HouseholdSolution& out, int32_t from, int32_t to,
            Progress* progress, WorkCounters& counters);

    // The team's work; an exception of what one thread did alone goes on
    // from here, once the team has stopped.
    void run();

  private:
    // Three ages' searches found ahead can be in use at once: the one
    // solved, the one below and one still left over.
    AheadAge* ahead_of(int32_t it) {
        return !ahead_.empty() && it >= to_ ? ahead_[std::size_t(it % 3)].get() : nullptr;
    }
    // What one thread does alone may throw (memory, the console); the team
    // then stops.
    template <class Step> void alone(Step&& step) {
        if (failed_.load(std::memory_order_relaxed)) return;
        try {
            step();
        } catch (...) {
            failure_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
    void open(int32_t it);
    void work(Task& task);

    const PeriodProblem& m_;
    HouseholdSolution& out_;
    const int32_t from_, to_;
    Progress* progress_;
    WorkCounters& counters_;
    int32_t threads_;
    int32_t team_ = 1; // may be smaller than asked for
    AgeWork age_;
    std::vector<std::unique_ptr<AheadAge>> ahead_;
    std::vector<std::unique_ptr<Task>> tasks_;
    // The age whose pieces are out, below `to` once all are done.
    std::atomic<int32_t> current_;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
};

// With hours fixed there are no root searches, and an age takes less time
// than a team takes to get going. Searches found ahead need the cells'
// hours of the last solve, and pay only with others to share the work.
AgeLoop::AgeLoop(const PeriodProblem& m, HouseholdSolution& out, int32_t from, int32_t to,
                 Progress* progress, WorkCounters& counters)
    : m_(m), out_(out), from_(from), to_(to), progress_(progress), counters_(counters),
      threads_(hours_given(m.par.scen)  ? 1
               : m.settings.threads > 0 ? m.settings.threads
                                        : omp_get_max_threads()),
      age_(threads_), tasks_(std::size_t(threads_)), current_(from + 1) {
    // The continuous choice's hours come from a search of their own,
    // which the searches ahead do not make.
    if (threads_ > 1 && out.solved && m.settings.workers_once && m.settings.hours_ahead &&
        m.par.assets == AssetChoice::grid)
        for (int32_t i = 0; i < 3; ++i)
            ahead_.push_back(std::make_unique<AheadAge>(m.grid.nk, threads_));
    for (auto& task : tasks_) task = std::make_unique<Task>();
}

void AgeLoop::open(int32_t it) {
    AheadAge* below = ahead_of(it - 1);
    if (below != nullptr) below->prepare(m_, it - 1, team_);
    // The first age has nothing found ahead: there was no age above.
    age_.prepare(m_, it, team_, it < from_ ? ahead_of(it) : nullptr,
                 below != nullptr && below->may_have_cells());
    current_.store(it, std::memory_order_release);
}

void AgeLoop::run() {
#pragma omp parallel num_threads(threads_) if (threads_ > 1)
    {
        const int32_t me = omp_get_thread_num();
#pragma omp single
        {
            team_ = omp_get_num_threads();
            age_.desk().reset(team_);
            alone([&] { open(from_); });
        }
        Task& task = *tasks_[me];
        task.desk = team_ > 1 ? &age_.desk() : nullptr;
        task.owner = me;
        work(task);
    }
    for (const auto& task : tasks_) counters_.add(task->counters);
    if (failure_) std::rethrow_exception(failure_);
}

// One thread's part, until the last age is done or the team stops.
void AgeLoop::work(Task& task) {
    uint32_t turns = 0;
    while (!failed_.load(std::memory_order_relaxed)) {
        const int32_t it = current_.load(std::memory_order_acquire);
        if (it < to_) break;
        // The searches of the age below come first, once they can start:
        // that age will wait for them, while this one's cells mostly have
        // theirs already.
        AheadAge* below = ahead_of(it - 1);
        const bool can_start = below != nullptr && age_.unemployed_done(it);
        if (can_start && below->may_have_cells() && below->run_next(m_, task, it - 1)) continue;
        const AgeWork::Took took = age_.take_piece(m_, out_, task, team_, it);
        if (took == AgeWork::Took::last_piece) {
            alone([&] {
                spread_employed_columns(m_.settings, out_, it);
                if (progress_ != nullptr) progress_->reached(Phase::workers, it);
                if (it > to_) open(it - 1);
            });
            if (it == to_ || failed_.load(std::memory_order_relaxed))
                current_.store(to_ - 1, std::memory_order_release);
            continue;
        }
        if (took == AgeWork::Took::piece) continue;
        // Nothing left to take: help with what is still running, unless
        // the searches of the age below are about to be free to start.
        if (team_ > 1 && (below == nullptr || can_start)) age_.help_out(it, task.owner);
        spin_turn(turns);
    }
}

} // namespace

void spread_employed_columns(const Settings& settings, HouseholdSolution& out, int32_t it) {
    if (!settings.workers_once) return;
    for (int32_t ie = 2; ie <= ne; ++ie)
        for (int32_t il = 2; il <= out.nl(); ++il) {
            copy_column(out.v, 1, ie, il, ie, it);
            copy_column(out.copt, 1, ie, il, ie, it);
            copy_column(out.kopt, 1, ie, il, ie, it);
            copy_column(out.lopt, 1, ie, il, ie, it);
            if (out.continuous()) copy_column(out.kn, 1, ie, il, ie, it);
        }
}

void solve_workers(const PeriodProblem& m, HouseholdSolution& out, Progress* progress,
                   WorkCounters& counters) {
    AgeLoop(m, out, nw, 1, progress, counters).run();
}

} // namespace olgui
