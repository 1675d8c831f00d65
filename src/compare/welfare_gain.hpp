// The consumption-equivalent variation of newborns: by what share the
// consumption of every age and state of the baseline would have to rise
// for a newborn to be as well off as in the reform.
#pragma once

namespace olgui::compare {

// The welfare of newborns as a results document gives it.
struct Welfare {
    double total = 0;       // welfare
    double consumption = 0; // welfare_consumption
    double leisure = 0;     // welfare_leisure
    // welfare_discounted_mass: the weight with which the welfare adds up a
    // change of utility common to every period of every newborn.
    double discounted_mass = 0;
};

// Δ as a fraction (0.01 is one percent), for the curvature s of
// consumption the two share. With s ≠ 1 the consumption part scales by
// (1 + Δ)^(1 − s): (1 + Δ)^(1 − s) · C + L = W_reform. With s = 1 every
// period adds log(1 + Δ): Δ = exp((W_reform − W) / D) − 1. Both are formed
// from W_reform − W, so that equal welfare gives 0 exactly. NaN where no Δ
// does it, and where a welfare is not a utility: where either economy's
// parts are undefined (a newborn reaches a cell without a feasible choice
// or with a penalised one, whose value is a mark, not a utility).
double consumption_equivalent(double s, const Welfare& base, const Welfare& reform);

} // namespace olgui::compare
