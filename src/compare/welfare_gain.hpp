// The consumption-equivalent variation of newborns: by what share the
// consumption of every age and state of the baseline would have to rise
// for a newborn to be as well off as in the reform.
#pragma once

#include <cstdint>

namespace olgui::compare {

// What the baseline's welfare is made of, and what the gain needs of the
// preferences they share.
struct Baseline {
    double s = 0;            // curvature of consumption
    double b = 0;            // discount factor
    double newborn_mass = 0; // the weight of the newborns in the welfare
    double welfare = 0;
    double consumption = 0; // welfare_consumption
    double leisure = 0;     // welfare_leisure
};

// Δ as a fraction (0.01 is one percent). With s ≠ 1, the consumption part
// scales by (1 + Δ)^(1 − s): (1 + Δ)^(1 − s) · C + L = W_reform. With
// s = 1 every period adds log(1 + Δ): Δ = exp((W_reform − W) / D) − 1,
// D the newborn mass times the sum of b^(t − 1) over the ages. NaN where
// no Δ does it (or a part is undefined).
double consumption_equivalent(const Baseline& base, double reform_welfare, int32_t ages);

// The newborn mass as the distribution seeds it, for an unemployment rate ur.
double newborn_mass(double ur, int32_t ages, int32_t states);

} // namespace olgui::compare
