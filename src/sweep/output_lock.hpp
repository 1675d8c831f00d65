// The output folder of a sweep belongs to one sweep at a time, and a
// scenario's folder to one task: advisory locks on files in them, held for
// the sweep's or the task's life.
#pragma once

#include "toolbox/file_lock.hpp"

#include <filesystem>

namespace olgui::sweep {

class OutputLock {
  public:
    // exclusive: a sweep that lays out, runs and summarises; shared: a
    // Slurm task or a collection, of which many work at once. Refusal
    // throws InputError naming the process that holds the folder.
    OutputLock(const std::filesystem::path& out, bool exclusive);

  private:
    FileLock lock_;
};

// One scenario's folder belongs to one task at a time: two Slurm tasks of
// the same scenario (a job submitted twice) would run in it at once. Held
// for the task's life, and by its run; refusal throws InputError. With
// `wait`, it waits for the holder instead: for the base of a sweep of
// transitions, which the first task solves and the others then find solved.
class ScenarioLock {
  public:
    explicit ScenarioLock(const std::filesystem::path& dir, bool wait = false);

  private:
    FileLock lock_;
};

// The lock files, in the output folder and in a scenario's.
constexpr const char* lock_name = ".olgui-sweep.lock";
constexpr const char* scenario_lock_name = ".olgui-scenario.lock";

} // namespace olgui::sweep
