#pragma once

#include "equilibrium/period_policies.hpp"
#include "model/aggregates.hpp"
#include "model/distribution.hpp"
#include "model/prices.hpp"
#include "model/statistics.hpp"

namespace olgui {

// The capital of a period: the assets the households hold at its start,
// less the part of them that is the authority's debt.
inline double capital_of_assets(double assets, double debt) {
    return assets - debt;
}

// What a period's distribution `d` implies at the guesses `used` that its
// prices came from: the aggregates (capital net of m.debt), the unemployment insurance (its
// spending, or the flat benefit that spends what is given), government
// expenditure, and the tax rate that balances the budget at the labour
// aggregate the guesses move to. Turns the sums of `stats` into the
// dispersion, shares and averages the report shows, in place.
Aggregates aggregate(const PeriodPolicies& m, const Guesses& used, const Distribution& d,
                     Statistics& stats);

} // namespace olgui
