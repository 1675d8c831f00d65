// One iteration of the steady state as its report and results document
// show it: what it started from and what it found. Small enough to keep a
// copy of, unlike the households' solution and the distribution.
#pragma once

#include "model/aggregates.hpp"
#include "model/prices.hpp"
#include "model/statistics.hpp"

#include <cstdint>
#include <string>

namespace olgui {

struct IterationResult {
    int32_t q = 0;       // the iteration, from 1
    Guesses used;        // the guesses its prices came from
    PeriodPrices prices; // and those prices
    Statistics stats;    // the sums of its distribution, turned into profiles
    Aggregates agg;      // what the distribution implies
    Inequality gini;
    WelfareSplit welfare;
    GridEnd top;         // the households on the last asset point
    Guesses next;        // the guesses of the next iteration
    std::string runtime; // the elapsed-time text of its last progress block
};

} // namespace olgui
