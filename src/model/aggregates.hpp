// What one period's distribution implies: the aggregates, the budget, the
// inequality measures and the split of the newborns' welfare.
#pragma once

#include "model/sizes.hpp"

#include <array>
#include <cstdint>

namespace olgui {

struct Aggregates {
    double knew = 0;     // capital
    double nnew = 0;     // effective labour
    double lnew = 0;     // average hours of the employed
    double urate = 0;    // the unemployed share of the working ages
    double varcoefl = 0; // coefficient of variation of hours
    double gexpui = 0;   // spending on unemployment insurance
    double wmin = 0;     // the flat minimum income, after the insurance budget
    double gexp = 0;     // government expenditure
    double taunew = 0;   // the tax rate that balances the budget
    double cagg = 0;     // consumption
    double benefits = 0; // the unemployment benefits paid, at the period's wmin
    double taxes = 0;    // paid at the period's rate on the effective labour supplied
};

struct Inequality {
    double ginik = 0, ginieff = 0, giniy = 0; // wealth, effective labour, labour income
};

// The newborns' welfare split into the expected discounted utility of
// consumption and the rest, leisure; NaN where a newborn reaches a cell
// without a feasible choice. vcons(ie) is the consumption part of the
// value of newborn cell (1, 1, ie, 1). vmass(ie) is that cell's value were
// every period's utility 1, and discounted_mass the newborns' together:
// the weight with which the welfare adds up a change of utility common to
// every period.
struct WelfareSplit {
    std::array<double, ne + 1> vcons{}, vmass{};
    double consumption = 0, leisure = 0, discounted_mass = 0;
};

// How many households hold the largest asset grid point: there the choice
// of savings is cut off, and a share above a trace says kmax is too low.
struct GridEnd {
    double share = 0;      // of all households, on the last asset point
    int32_t peak_age = 0;  // the age where the share of that age is largest
    double peak_share = 0; // the share of that age
};

} // namespace olgui
