// What identifies a run's results: its inputs as read, the options that
// change its results, and the build that computes them. The run records
// it in its results; the sweep compares it with a scenario's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olgui {

// `options` names any option besides the iterations that changes results
// ("tol=1e-08 ..."); empty for a run as the sweep starts it.
std::string fingerprint(std::string_view parameters, std::string_view profile, int32_t iterations,
                        std::string_view options = {});

} // namespace olgui
