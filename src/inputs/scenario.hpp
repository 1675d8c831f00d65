// What a scenario number gives and what follows from the model. Every
// test of `scen` goes through these, so that a scenario means the same in
// every phase and in the checks of a parameter file, which the sweep makes
// without any model code.
#pragma once

#include <cstdint>

namespace olgui {

// The five keys after `scen` (gexpui, r0, w0, tr0, labor0) are read only
// above scenario 1; below it they stay 0 as well.
constexpr bool reads_scenario_keys(int32_t scen) {
    return scen > 1;
}

// The interest rate and the wage are r0 and w0 instead of following the
// capital and labour guesses.
constexpr bool prices_given(int32_t scen) {
    return scen == 4 || scen == 5;
}

// Employed households work labor0 hours instead of choosing them.
constexpr bool hours_given(int32_t scen) {
    return scen == 3 || scen == 4;
}

// The spending on unemployment insurance (gexpui) and the transfer (tr0)
// are given, and the flat benefit wmin follows from the budget. Otherwise
// (scenario 1) the benefit rule and the transfer's share of output are
// given, and the spending follows.
constexpr bool spending_given(int32_t scen) {
    return scen != 1;
}

} // namespace olgui
