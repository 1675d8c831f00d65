// Where the progress lines of a run go.
#pragma once

#include <cstdio>
#include <string_view>

namespace olgui {

class Console {
  public:
    // out may be null: the lines are then dropped.
    explicit Console(std::FILE* out) : out_(out) {}

    void line(std::string_view text) {
        if (out_ == nullptr) return;
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
    }

    void flush() {
        if (out_ != nullptr) std::fflush(out_);
    }

  private:
    std::FILE* out_;
};

} // namespace olgui
