// The kinds of guess of a period that a path solves for, and the implied
// value each is matched with: K^new, N^new, L^new, tau^new and the flat
// benefit the insurance budget leaves.
#pragma once

#include "inputs/scenario.hpp"
#include "model/aggregates.hpp"
#include "model/prices.hpp"

#include <cstdint>
#include <vector>

namespace olgui {

enum class GuessKind { kbar, nbar, lbar, tau, wmin };

inline double& guess_of(Guesses& g, GuessKind k) {
    switch (k) {
    case GuessKind::kbar:
        return g.kbar;
    case GuessKind::nbar:
        return g.nbar;
    case GuessKind::lbar:
        return g.lbar;
    case GuessKind::tau:
        return g.tau;
    case GuessKind::wmin:
        break;
    }
    return g.wmin;
}

inline double guess_of(const Guesses& g, GuessKind k) {
    Guesses copy = g;
    return guess_of(copy, k);
}

inline double implied_of(const Aggregates& a, GuessKind k) {
    switch (k) {
    case GuessKind::kbar:
        return a.knew;
    case GuessKind::nbar:
        return a.nnew;
    case GuessKind::lbar:
        return a.lnew;
    case GuessKind::tau:
        return a.taunew;
    case GuessKind::wmin:
        break;
    }
    return a.wmin;
}

// Whether the kind's guess reaches the households or the budget: the
// hours' guess is only where their dispersion is measured from.
inline bool feeds_back(GuessKind k) {
    return k != GuessKind::lbar;
}

// The kinds a path solves for in scenario `scen`: capital unless the prices
// are given, labour, hours and the tax always, the flat benefit where the
// spending is given.
inline std::vector<GuessKind> path_kinds(int32_t scen) {
    std::vector<GuessKind> k;
    if (!prices_given(scen)) k.push_back(GuessKind::kbar);
    k.push_back(GuessKind::nbar);
    k.push_back(GuessKind::lbar);
    k.push_back(GuessKind::tau);
    if (spending_given(scen)) k.push_back(GuessKind::wmin);
    return k;
}

} // namespace olgui
