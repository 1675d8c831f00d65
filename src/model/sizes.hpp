// The sizes of the model that no input changes, and its two markers.
#pragma once

#include <cstdint>

namespace olgui {

inline constexpr int32_t ne = 5;  // employment states, 1 = unemployed
inline constexpr int32_t nw = 40; // working ages
inline constexpr int32_t nr = 20; // retirement ages
inline constexpr int32_t nages = nw + nr;

// Stands for minus infinity: a cell for which no choice was found keeps it,
// and every value search starts from it.
inline constexpr double neginf = double(-1.0e30f);

// The bound of consumption in the period utility and the budgets.
inline constexpr double cmin = 0;

// The weight of the old value when the guesses move towards what an
// iteration implies, and in the labour aggregate the tax rate balances.
inline constexpr double damp = 0.5;

} // namespace olgui
