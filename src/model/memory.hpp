// The memory a run needs, checked before any of it is taken: filling
// arrays one by one that can never fit would take all memory, and get the
// run killed, before the last allocation failed.
#pragma once

#include "inputs/asset_choice.hpp"

#include <cstdint>

namespace olgui {

// Bytes of the grids, the profile and the states' tables, with the copies
// the inequality measures make of the grids and their masses.
double grid_bytes(int32_t nk, int32_t nl);

// Bytes that each iteration adds to the record of a run: its capital and
// gaps, its line in the report and its entries in the results document.
double record_bytes(int32_t nq);

// Bytes a steady-state run with these grids and at most nq iterations
// needs: one households' solution, one distribution with its sums, the
// grids and the record; with `keeps_best`, one iteration's results more;
// with a continuous saving choice, the assets kept in every cell besides.
// A double, so that no size can overflow the figure.
double steady_state_bytes(int32_t nk, int32_t nl, int32_t nq, bool keeps_best = false,
                          AssetChoice assets = AssetChoice::grid);

// Bytes this process can still get: the least of what the system has
// available (MemAvailable and the free swap), what the memory limit of
// its cgroups leaves, and what RLIMIT_AS and RLIMIT_DATA leave beyond what
// it maps already. Infinite when none of them can be told.
double memory_available();

// Throws std::bad_alloc when `bytes` exceed memory_available() or what can
// be addressed: a run that would be killed half-way, or have its
// allocations fail, is refused before it starts.
void check_memory(double bytes);

} // namespace olgui
