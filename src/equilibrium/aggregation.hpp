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

// The sums of a period's distribution and choices that its aggregates are
// made of, each linear in the distribution.
struct PeriodSums {
    double unemployed = 0; // mass of the working ages in state 1
    double employed = 0;   // mass of the working ages employed
    double hours = 0;      // hours of the employed times their mass
    double capital = 0;    // assets at the start of the period times mass
    double labour = 0;     // effective labour times mass
    // The unemployed's benefits times their mass: the whole benefit where
    // its rule is given, its earnings-related part where the spending is.
    double insurance = 0;
};

// The sums of the distribution `d` whose statistics `stats` holds, before
// the aggregation turns them into profiles.
PeriodSums period_sums(const PeriodPolicies& m, const Distribution& d, const Statistics& stats);

// The aggregates of a period from its sums, at the guesses `used` its
// prices came from: capital net of m.debt, the insurance's spending or the
// flat benefit that spends what is given, the benefits and taxes paid,
// government expenditure and the tax rate that balances the budget at the
// labour aggregate the guesses move to.
// Leaves urate, varcoefl and cagg, which are not made of the sums, at 0.
Aggregates implied_aggregates(const PeriodPolicies& m, const Guesses& used, const PeriodSums& s);

// What a period's distribution `d` implies at the guesses `used` that its
// prices came from: the aggregates above, the unemployment rate, the
// dispersion of hours and consumption. Turns the sums of `stats` into the
// dispersion, shares and averages the report shows, in place.
Aggregates aggregate(const PeriodPolicies& m, const Guesses& used, const Distribution& d,
                     Statistics& stats);

} // namespace olgui
