/*
 * Normalises the age profile, writes the fixed tables of the employment states, lays out evenly
 * spaced grids and sets what the first iteration starts from, all in place in the ModelState.
 * build_grids reads ef and prod, so set_profile and set_states must come before it, and nk and nl
 * must be at least 2, as the steps divide by nk - 1 and nl - 1. The arrays must already have their
 * sizes, and neginf its value before set_start_values.
 */
#include "driver/calibration.hpp"

#include "driver/profile_reader.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/utilities.hpp"

#include <cmath>
#include <cstdio>

namespace olgui {

void set_profile(ModelState& m, const std::array<float, 40>& raw, const std::string& file) {
    float sum = 0;
    for (int32_t i = 1; i <= ModelState::nw; ++i) {
        m.ef(i) = raw[i - 1];
        sum = sum + m.ef(i);
    }
    // The negated comparison also catches a sum that is NaN, which would otherwise spread through
    // the division by the mean.
    if (!(sum > 0) || !std::isfinite(sum)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", double(sum));
        throw InputError(file + ": the 40 efficiency values sum to " + shown +
                         "; they must sum to a positive number");
    }
    require_no_negative(raw, file);
    m.avgprod = double(sum) / 40.0;
    // Raw values of 2 throughout sum to 80, so avgprod is 2 and each ef becomes 1.
    for (int32_t i = 1; i <= ModelState::nw; ++i)
        m.ef(i) = static_cast<float>(double(m.ef(i)) / m.avgprod);
}

void set_states(ModelState& m) {
    const float prod[ModelState::ne] = {0.0f, 0.4476f, 0.7851f, 1.0544f, 1.7129f};
    const float trans[ModelState::ne][ModelState::ne] = {
        {0.35f, 0.65f, 0.0f, 0.0f, 0.0f},
        {0.08f, 0.6751f, 0.1702f, 0.0364f, 0.0383f},
        {0.08f, 0.1651f, 0.5162f, 0.2003f, 0.0384f},
        {0.08f, 0.0422f, 0.1995f, 0.5224f, 0.1559f},
        {0.08f, 0.0371f, 0.0345f, 0.1606f, 0.6879f},
    };
    for (int32_t i = 1; i <= ModelState::ne; ++i) {
        m.prod(i) = prod[i - 1];
        for (int32_t j = 1; j <= ModelState::ne; ++j) m.trans(i, j) = trans[i - 1][j - 1];
    }
}

void set_initial_guesses(ModelState& m) {
    m.kbar = 2.5;
    m.knew = 1.1;
    m.nbar = 0.2;
    m.nnew = 0.2;
    m.lbar = 0.3;
    m.lnew = 0.3;
    m.wmin = 0.2;
}

void build_grids(ModelState& m) {
    m.lmin = 0;
    m.kmin = 0;
    m.kstep = (m.kmax - m.kmin) / (m.nk - 1);
    for (int32_t ia = 1; ia <= m.nk; ++ia)
        m.kgrid(ia) = static_cast<float>((ia - 1) * m.kstep + m.kmin);

    float efmax = m.ef(1);
    for (int32_t i = 2; i <= ModelState::nw; ++i)
        if (m.ef(i) > efmax) efmax = m.ef(i);
    m.xmin = 0;
    // prod ascends, so its last entry is the largest: efmax 1.5 and lmax 1 give 1.5 * 1.7129 =
    // 2.56935.
    m.xmax = double(efmax) * double(m.prod(ModelState::ne)) * m.lmax;
    m.xstep = (m.xmax - m.xmin) / (m.nl - 1);
    for (int32_t il = 1; il <= m.nl; ++il)
        m.xgrid(il) = static_cast<float>((il - 1) * m.xstep + m.xmin);

    m.ymin = 0;
    m.ymax = m.xmax;
    m.ystep = (m.ymax - m.ymin) / (m.nk - 1);
    SEQAD(m.ymin, m.ystep, m.nk, m.ygrid.view());
}

void set_start_values(ModelState& m) {
    m.v.fill(2 * m.neginf);
    m.copt.fill(0);
    m.kopt.fill(1);
    m.lopt.fill(0);
    m.tau = double(0.2f);
    m.kq.fill(0);
    m.q = 0;
}

} // namespace olgui
