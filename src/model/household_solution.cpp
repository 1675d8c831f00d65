/*
 * Sizes the arrays of a households' solution and counts their bytes beforehand; the two lists of
 * arrays must stay in step, or the memory check works from a wrong figure.
 */
#include "model/household_solution.hpp"

namespace olgui {

HouseholdSolution::HouseholdSolution(int32_t nk, int32_t nl, AssetChoice assets) {
    v.resize({nk, nl, ne, nages}, 2 * neginf);
    copt.resize({nk, nl, ne, nages}, 0);
    kopt.resize({nk, nl, ne, nages}, 1);
    lopt.resize({nk, nl, ne, nages}, 0);
    search_cost.resize({nk, ne, nw});
    if (assets == AssetChoice::continuous) kn.resize({nk, nl, ne, nages}, 0);
}

double HouseholdSolution::bytes(int32_t nk, int32_t nl, AssetChoice assets) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    const double cells = k * l * ne * nages;
    // v and lopt, with kn as the third.
    const double doubles = assets == AssetChoice::continuous ? 3 : 2;
    return cells * (doubles * sizeof(double) + sizeof(float) + sizeof(int32_t)) +
           k * ne * nw * sizeof(int32_t);
}

} // namespace olgui
