// Arrays handed to the toolbox carry their extents; a mismatch with the
// sizes passed alongside them would read or write past their ends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace olgui::detail {

inline void require_extent(const char* routine, const char* argument, int32_t extent,
                           int32_t wanted) {
    if (extent != wanted)
        throw std::invalid_argument(std::string(routine) + ": " + argument + " has extent " +
                                    std::to_string(extent) + ", expected " +
                                    std::to_string(wanted));
}

} // namespace olgui::detail
