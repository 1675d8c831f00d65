// Where the progress of a run goes: the progress lines, and a notice after
// every age of every phase for a display that shows where the run is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

namespace olgui {

enum class Phase { retirees, workers, distribution };

class Console {
  public:
    using StageHook = std::function<void(Phase phase, int32_t q, int32_t age)>;

    // out may be null: the lines are then dropped.
    explicit Console(std::FILE* out, StageHook on_stage = {})
        : out_(out), on_stage_(std::move(on_stage)) {}

    void line(std::string_view text) {
        if (out_ == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
    }

    // The phase has finished the age (retirees, workers) or begins it
    // (distribution).
    void stage(Phase phase, int32_t q, int32_t age) {
        if (on_stage_) on_stage_(phase, q, age);
    }

    void flush() {
        if (out_ != nullptr) std::fflush(out_);
    }

  private:
    std::FILE* out_;
    StageHook on_stage_;
};

} // namespace olgui
