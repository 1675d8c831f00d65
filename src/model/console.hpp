// Where the progress of a run goes: the progress lines, and a notice after
// every age of every phase for a display that shows where the run is.
#pragma once

#include "toolbox/replace_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace olgui {

enum class Phase { retirees, workers, distribution };

// Told where a run has got to, for a display that shows it: the phase has
// finished the age (retirees, workers) or begins it (distribution).
class StageWatcher {
  public:
    virtual void stage(Phase phase, int32_t q, int32_t age) = 0;

  protected:
    ~StageWatcher() = default;
};

// Told where a step has got to, so that a run can show it: after the
// retirees' or the workers' age `age` is solved, and as the distribution
// begins the age. Called by one thread at a time, in the order of the ages.
class Progress {
  public:
    virtual void reached(Phase phase, int32_t age) = 0;

  protected:
    ~Progress() = default;
};

class Console {
  public:
    // out may be null: the lines are then dropped. A write that fails (a
    // closed pipe, a full disk) throws FileWriteError once; the lines after
    // it are dropped.
    explicit Console(std::FILE* out, StageWatcher* watcher = nullptr)
        : out_(out), watcher_(watcher) {}

    void line(std::string_view text) {
        if (out_ == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
        check();
    }

    // The phase has finished the age (retirees, workers) or begins it
    // (distribution).
    void stage(Phase phase, int32_t q, int32_t age) {
        if (watcher_ != nullptr) watcher_->stage(phase, q, age);
    }

    void flush() {
        if (out_ == nullptr) return;
        std::fflush(out_);
        check();
    }

  private:
    void check() {
        if (!std::ferror(out_)) return;
        const int err = errno;
        out_ = nullptr;
        throw FileWriteError(std::string("cannot write the progress lines: ") + std::strerror(err));
    }

    std::FILE* out_;
    StageWatcher* watcher_;
};

} // namespace olgui
