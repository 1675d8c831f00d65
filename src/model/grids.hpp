// What a run builds once at start-up, besides the parameters: the grids,
// the normalised age-efficiency profile, the states' productivities and
// their transition matrix. Fixed from then on.
#pragma once

#include "model/parameters.hpp"
#include "model/sizes.hpp"
#include "toolbox/array.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace olgui {

struct Grids {
    int32_t nk = 0, nl = 0; // the points of the asset and effective-labour grids

    double kmin = 0, kstep = 0, lmin = 0;
    double xmin = 0, xmax = 0, xstep = 0;
    double ymin = 0, ymax = 0, ystep = 0;
    double avgprod = 0; // the mean of the raw profile

    Array<float, 1> kgrid;  // (nk), assets
    Array<float, 1> xgrid;  // (nl), effective labour
    Array<double, 1> ygrid; // (nk), net labour income
    Array<float, 1> ef;     // (nw), the age-efficiency profile
    Array<float, 1> prod;   // (ne)
    Array<float, 2> trans;  // (ne, ne), from state i to state j

    Grids() = default;
    // Sized for the grid sizes of `p`, all 0.
    explicit Grids(const Parameters& p);
};

// Normalises the raw profile to mean 1 into ef; `file` names it in the
// error raised when the raw values do not sum to a positive number.
void set_profile(Grids& g, const std::array<float, nw>& raw, const std::string& file);

// prod and trans; the rows of trans are used as they are, unnormalised.
void set_states(Grids& g);

// lmin, the bounds and steps, and kgrid, xgrid and ygrid, from kmax and
// lmax; needs the profile and the states.
void build_grids(Grids& g, const Parameters& p);

// All of the above, in that order.
Grids make_grids(const Parameters& p, const std::array<float, nw>& raw_profile,
                 const std::string& profile_file);

} // namespace olgui
