/*
 * Sizes the solution arrays with their start values and computes their storage in doubles, which
 * large grids cannot overflow.
 */
#include "model/household_solution.hpp"

namespace olgui {

HouseholdSolution::HouseholdSolution(int32_t nk, int32_t nl) {
    // Lies below neginf, where value searches start, so never-solved cells differ from choiceless
    // ones.
    v.resize({nk, nl, ne, nages}, 2 * neginf);
    copt.resize({nk, nl, ne, nages}, 0);
    kopt.resize({nk, nl, ne, nages}, 1);
    lopt.resize({nk, nl, ne, nages}, 0);
    search_cost.resize({nk, ne, nw});
}

double HouseholdSolution::bytes(int32_t nk, int32_t nl) {
    const double k = nk > 0 ? nk : 0, l = nl > 0 ? nl : 0;
    const double cells = k * l * ne * nages;
    return cells * (2 * sizeof(double) + sizeof(float) + sizeof(int32_t)) +
           k * ne * nw * sizeof(int32_t);
}

} // namespace olgui
