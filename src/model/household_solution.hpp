// The households' solution of one period: the value and the choices of
// every cell (ia, il, ie, it) of the asset grid, the effective-labour grid,
// the states and the ages.
#pragma once

#include "inputs/asset_choice.hpp"
#include "model/sizes.hpp"
#include "toolbox/array.hpp"

#include <cstdint>

namespace olgui {

struct HouseholdSolution {
    Array<double, 4> v;     // the value at the start of the age
    Array<float, 4> copt;   // consumption
    Array<int32_t, 4> kopt; // next-period assets, an index of kgrid
    Array<double, 4> lopt;  // hours; 0 for the unemployed and the retired
    // With a continuous saving choice, the assets kept, anywhere between 0
    // and kmax; kopt then holds the best grid point, where the search for
    // them began. Empty in the grid model.
    Array<double, 4> kn;
    // What the search of each employed cell cost in the last solve, in
    // evaluations of the hours condition and candidates, (nk, ne, nw):
    // the costliest are started first, so that they do not hold up an age
    // at its end. Changes how a solve is shared out, never a result.
    Array<int32_t, 3> search_cost;
    // Whether the arrays hold an earlier solve: its hours then start the
    // root searches, and a cell where a solve records no choice keeps the
    // earlier one. Before the first solve the cells hold the start values.
    bool solved = false;

    HouseholdSolution() = default;
    // Sized, with the start values: v = 2 neginf, copt 0, kopt 1, lopt 0,
    // kn 0 (sized only for the continuous choice).
    HouseholdSolution(int32_t nk, int32_t nl, AssetChoice assets = AssetChoice::grid);

    int32_t nk() const { return v.extent(0); }
    int32_t nl() const { return v.extent(1); }
    bool continuous() const { return kn.size() > 0; }

    // Bytes of one solution of these grid sizes.
    static double bytes(int32_t nk, int32_t nl, AssetChoice assets = AssetChoice::grid);
};

} // namespace olgui
