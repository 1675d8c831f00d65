// The parameters of a run as read from Parameter.txt and --set: fixed from
// start-up to the end. A key that is not read (the last five in scenario
// 1) keeps 0.
#pragma once

#include "inputs/asset_choice.hpp"

#include <cstdint>

namespace olgui {

struct Parameters {
    double b = 0, s = 0, gam0 = 0, gam1 = 0, alp = 0, del = 0, theta = 0;
    double varw = 0, varb = 0, vartr = 0, ur = 0, kmax = 0, lmax = 0;
    int32_t nk = 0, nl = 0, scen = 0;
    double gexpui = 0, r0 = 0, w0 = 0, tr0 = 0, labor0 = 0;
    // Not a key of the file: --assets, which every solve of the run reads.
    AssetChoice assets = AssetChoice::grid;
};

} // namespace olgui
