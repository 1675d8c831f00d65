#include "compare/welfare_gain.hpp"

#include <cmath>

namespace olgui::compare {

double consumption_equivalent(const Baseline& base, double reform_welfare, int32_t ages) {
    if (base.s == 1) {
        double discounted = 0, factor = 1;
        for (int32_t t = 1; t <= ages; ++t) {
            discounted += factor;
            factor *= base.b;
        }
        return std::expm1((reform_welfare - base.welfare) / (base.newborn_mass * discounted));
    }
    // The scaled part must keep the sign of the part itself.
    const double ratio = (reform_welfare - base.leisure) / base.consumption;
    if (!(ratio > 0)) return std::nan("");
    return std::pow(ratio, 1 / (1 - base.s)) - 1;
}

double newborn_mass(double ur, int32_t ages, int32_t states) {
    // The unemployed newborn cell and the employed ones, as they are seeded.
    return ur / ages + (states - 1) * ((1 - ur) / ages / (states - 1));
}

} // namespace olgui::compare
