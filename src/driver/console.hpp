// Where the progress of a run goes: the progress lines, and a notice after
// every age of every phase for a display that shows where the run is.
#pragma once

#include "toolbox/replace_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace olgui {

enum class Phase { retirees, workers, distribution };

class Console {
  public:
    using StageHook = std::function<void(Phase phase, int32_t q, int32_t age)>;

    // out may be null: the lines are then dropped. A write that fails (a
    // closed pipe, a full disk) throws FileWriteError once; the lines after
    // it are dropped.
    explicit Console(std::FILE* out, StageHook on_stage = {})
        : out_(out), on_stage_(std::move(on_stage)) {}

    void line(std::string_view text) {
        if (out_ == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
        check();
    }

    // The phase has finished the age (retirees, workers) or begins it
    // (distribution).
    void stage(Phase phase, int32_t q, int32_t age) {
        if (on_stage_) on_stage_(phase, q, age);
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
    StageHook on_stage_;
};

} // namespace olgui
