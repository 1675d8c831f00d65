// Copies of one (nk) column of a household array of an age to others; for
// the problems whose results are the same in several columns.
#pragma once

#include "toolbox/array.hpp"

#include <cstdint>
#include <cstring>

namespace olgui {

template <class T>
void copy_column(Array<T, 4>& a, int32_t from_il, int32_t from_ie, int32_t to_il, int32_t to_ie,
                 int32_t it) {
    std::memcpy(&a(1, to_il, to_ie, it), &a(1, from_il, from_ie, it),
                sizeof(T) * static_cast<std::size_t>(a.extent(0)));
}

} // namespace olgui
