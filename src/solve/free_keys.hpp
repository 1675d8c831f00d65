// What a calibration asks for: the keys it may move, each inside its
// bracket, and the values of the results it should reach.
#pragma once

#include <string>

namespace olgui {

struct FreeKey {
    std::string key;
    double lower = 0, upper = 0;
};

// A key of the results document's `results`, and the value it should take.
struct Target {
    std::string name;
    double wanted = 0;
};

} // namespace olgui
