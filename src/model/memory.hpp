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

// Throws std::bad_alloc when `bytes` exceed what the machine has (its RAM
// and swap together) or what can be addressed.
void check_memory(double bytes);

} // namespace olgui
