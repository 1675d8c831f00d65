// What a period's households and government face: the guesses of the
// aggregates, and the prices and policy set from them.
#pragma once

namespace olgui {

// The guesses that a period's prices, taxes and benefits come from. In
// scenario 1 wmin follows from the prices and is no guess.
struct Guesses {
    double kbar = 0; // capital
    double nbar = 0; // effective labour
    double lbar = 0; // average hours of the employed, the centre of their dispersion
    double tau = 0;  // the tax rate on labour income and benefits
    double wmin = 0; // the flat minimum income of the unemployed
};

// The prices and policy of one period.
struct PeriodPrices {
    double r = 0, w = 0; // interest rate, wage per unit of effective labour
    double y = 0;        // output at the guesses
    double tau = 0;      // the tax rate
    double wmin = 0;     // the flat minimum income of the unemployed
    double pen = 0;      // the pension of a retiree
    double gtr = 0;      // the transfer every household receives
};

} // namespace olgui
