// Small model states for unit tests: a few grid points, the model's own
// states and transitions, and prices set by hand instead of by the outer
// iteration.
#pragma once

#include "driver/model_state.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace olgui::testing {

// Parameters of the small test case, grids with kgrid = 0, 1, .., nk - 1,
// start values, and the prices r = 0.02, w = 1.5, pen = 0.3, gtr = 0.01,
// wmin = 0.2 of iteration q = 1. The top point of xgrid is stored just
// below xmax. One thread; no "Runtime: " lines.
ModelState small_model(int32_t nk, int32_t nl);

// Policies of every cell that vary with all four indices, for the parts
// that only follow policies: positive consumption, asset indices all over
// the grid, hours from 0 to lmax (employed working ages only), and
// distinct newborn values.
void fill_policies(ModelState& m);

// Rows of trans summing to exactly 1 in single precision.
void set_exact_transitions(ModelState& m);

// Hours l of an employed household of age it in state ie whose effective
// labour prod(ie) * ef(it) * l is exactly x; NaN if no nearby l hits it.
double hours_for_labour(const ModelState& m, int32_t it, int32_t ie, double x);

// Equal including the sign and payload of a NaN.
inline bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a Console wrote to a memory stream, once it is closed.
class CapturedConsole {
  public:
    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    std::FILE* stream() { return stream_; }
    std::string text(); // closes the stream

  private:
    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

} // namespace olgui::testing
