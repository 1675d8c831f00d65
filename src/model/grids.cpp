/*
 * Turns the parameters and a raw age profile into a run's fixed tables. The profile is checked and
 * scaled first and the state tables are filled next; the grids come last, because the top of the
 * labour grid is computed from both. The tables are indexed from 1, the raw C arrays from 0.
 */
#include "model/grids.hpp"

#include "inputs/profile_reader.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/utilities.hpp"

#include <cmath>
#include <cstdio>

namespace olgui {

Grids::Grids(const Parameters& p) : nk(p.nk), nl(p.nl) {
    kgrid.resize({nk});
    xgrid.resize({nl});
    ygrid.resize({nk});
    ef.resize({nw});
    prod.resize({ne});
    trans.resize({ne, ne});
}

void set_profile(Grids& g, const std::array<float, nw>& raw, const std::string& file) {
    float sum = 0;
    for (int32_t i = 1; i <= nw; ++i) {
        g.ef(i) = raw[i - 1];
        sum = sum + g.ef(i);
    }
    // Written as !(sum > 0) so that a NaN sum is refused too; avgprod below is then positive and
    // finite.
    if (!(sum > 0) || !std::isfinite(sum)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", double(sum));
        throw InputError(file + ": the 40 efficiency values sum to " + shown +
                         "; they must sum to a positive number");
    }
    require_no_negative(raw, file);
    g.avgprod = double(sum) / 40.0;
    // Raw values summing to 60 give avgprod 1.5, so a raw 3 becomes 2.
    for (int32_t i = 1; i <= nw; ++i) g.ef(i) = static_cast<float>(double(g.ef(i)) / g.avgprod);
}

void set_states(Grids& g) {
    const float prod[ne] = {0.0f, 0.4476f, 0.7851f, 1.0544f, 1.7129f};
    const float trans[ne][ne] = {
        {0.35f, 0.65f, 0.0f, 0.0f, 0.0f},
        {0.08f, 0.6751f, 0.1702f, 0.0364f, 0.0383f},
        {0.08f, 0.1651f, 0.5162f, 0.2003f, 0.0384f},
        {0.08f, 0.0422f, 0.1995f, 0.5224f, 0.1559f},
        {0.08f, 0.0371f, 0.0345f, 0.1606f, 0.6879f},
    };
    for (int32_t i = 1; i <= ne; ++i) {
        g.prod(i) = prod[i - 1];
        for (int32_t j = 1; j <= ne; ++j) g.trans(i, j) = trans[i - 1][j - 1];
    }
}

void build_grids(Grids& g, const Parameters& p) {
    g.lmin = 0;
    g.kmin = 0;
    // nk points span nk - 1 intervals, so nk must be at least 2: kmax 30 with 31 points gives a
    // step of 1.
    g.kstep = (p.kmax - g.kmin) / (g.nk - 1);
    for (int32_t ia = 1; ia <= g.nk; ++ia)
        g.kgrid(ia) = static_cast<float>((ia - 1) * g.kstep + g.kmin);

    float efmax = g.ef(1);
    for (int32_t i = 2; i <= nw; ++i)
        if (g.ef(i) > efmax) efmax = g.ef(i);
    g.xmin = 0;
    // The most effective labour a household can supply: peak efficiency, in the most productive
    // state, for lmax hours.
    g.xmax = double(efmax) * double(g.prod(ne)) * p.lmax;
    g.xstep = (g.xmax - g.xmin) / (g.nl - 1);
    for (int32_t il = 1; il <= g.nl; ++il)
        g.xgrid(il) = static_cast<float>((il - 1) * g.xstep + g.xmin);

    g.ymin = 0;
    g.ymax = g.xmax;
    // Income shares the labour grid's bounds but has nk points, so its step differs from xstep
    // unless nk equals nl.
    g.ystep = (g.ymax - g.ymin) / (g.nk - 1);
    SEQAD(g.ymin, g.ystep, g.nk, g.ygrid.view());
}

Grids make_grids(const Parameters& p, const std::array<float, nw>& raw_profile,
                 const std::string& profile_file) {
    Grids g(p);
    set_profile(g, raw_profile, profile_file);
    set_states(g);
    build_grids(g, p);
    return g;
}

} // namespace olgui
