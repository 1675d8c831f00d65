// The unemployment benefit: the flat minimum income wmin and, on top, the
// replacement rate theta of the net earnings of the effective labour the
// household supplied at its last age of work, xgrid(il). One definition
// for the households' budget, their incomes and the insurance budget.
#pragma once

#include "model/grids.hpp"
#include "model/parameters.hpp"
#include "model/prices.hpp"

#include <cstdint>

namespace olgui {

// The earnings-related part, at effective-labour point il.
inline double earnings_related_benefit(const Parameters& p, const Grids& g, const PeriodPrices& pr,
                                       int32_t il) {
    return (1 - pr.tau) * p.theta * pr.w * double(g.xgrid(il));
}

} // namespace olgui
