// Statistics of the distribution, gathered cell by cell as it is swept.
#pragma once

#include "driver/model_state.hpp"

namespace olgui {

// The effective labour a working cell of state ie at age it supplies with
// hours n, where it lands on xgrid at the next age. Formed in this order:
// the households' prod * ef * l can differ from it in the last bit.
inline double effective_labour(const ModelState& m, int32_t ie, int32_t it, double n) {
    return double(m.ef(it)) * double(m.prod(ie)) * n;
}

// The earnings-related part of the benefit of an unemployed household at
// effective-labour point il, the effective labour of its last age at work;
// the flat part wmin comes on top.
inline double earnings_related_benefit(const ModelState& m, int32_t il) {
    return (1 - m.tau) * m.theta * m.w * double(m.xgrid(il));
}

// Clears welfare, sdl and the accumulator arrays.
void reset_statistics(ModelState& m);

// Welfare of the newborns, from the five seeded cells.
void newborn_welfare(ModelState& m);

// The same for its parts, from m.vcons: welfare_consumption and
// welfare_leisure; and from m.vmass, welfare_discounted_mass.
void newborn_welfare_parts(ModelState& m);

// Whether the cell (ia, il, ie, it) holds no mass and so leaves every sum,
// of the statistics and of the next age's distribution, exactly as it is.
bool adds_nothing(const ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it);

// Adds the cell (ia, il, ie, it) to the accumulators.
void cell_statistics(ModelState& m, int32_t ia, int32_t il, int32_t ie, int32_t it);

} // namespace olgui
