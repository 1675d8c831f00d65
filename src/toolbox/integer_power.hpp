#pragma once

#include <cstdint>

namespace olgui {

// x^n for n >= 0 by square-and-multiply, in the precision of x.
template <class T> T integer_power(T x, int32_t n) {
    T y = (n % 2 != 0) ? x : T(1);
    int32_t k = n;
    while ((k >>= 1) != 0) {
        x = x * x;
        if (k % 2 != 0) y = y * x;
    }
    return y;
}

} // namespace olgui
