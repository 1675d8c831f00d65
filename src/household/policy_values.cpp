#include "household/policy_values.hpp"

#include "household/consumption_value.hpp"
#include "household/foc.hpp"
#include "household/preferences.hpp"
#include "toolbox/grid_count.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace olgui {

namespace {

// How a recorded choice, and a cell without one, are scored.
struct Score {
    const ModelState& m;
    PolicyUtility what;

    double operator()(double c, double l) const {
        if (what == PolicyUtility::whole) return UTILITY(m, c, l);
        if (c < m.cmin || l < 0 || l > 1) return undefined; // penalised
        return consumption_utility(m, c);
    }
    double empty() const { return what == PolicyUtility::whole ? m.neginf : undefined; }

    // val + weight * next, where the weight is (a, b, c) multiplied in the
    // order the value writes it. Only the consumption part passes over a
    // term of weight 0, so that an undefined cell nobody reaches stays out.
    bool skip(double weight_factor) const {
        return what == PolicyUtility::consumption && weight_factor == 0;
    }
    static constexpr double undefined = std::numeric_limits<double>::quiet_NaN();
};

// Upper point u and share om of next-age effective labour xn on xgrid, as
// the workers' search places it.
void place_next(const ModelState& m, const GridCounter<float>& count, double xn, int32_t& u,
                double& om) {
    if (xn <= m.xmin)
        u = 2;
    else if (xn >= m.xmax)
        u = m.nl;
    else {
        u = 1 + count(xn);
        if (u > m.nl) u = m.nl;
        if (u < 2) u = 2;
    }
    om = (xn - double(m.xgrid(u - 1))) / m.xstep;
}

// Whether the solve makes the columns of state ie of an age copies of one.
bool copied(const ModelState& m, bool retired, int32_t ie) {
    return retired ? m.settings.retirees_once : ie > 1 && m.settings.workers_once;
}

// The columns (il, ie) of an age that are computed; the others are copies.
std::vector<std::pair<int32_t, int32_t>> columns(const ModelState& m, bool retired) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie) {
        if (retired && copied(m, retired, ie) && ie > 1) break;
        for (int32_t il = 1; il <= (copied(m, retired, ie) ? 1 : m.nl); ++il)
            out.emplace_back(il, ie);
    }
    return out;
}

// Fills the copied columns of a layer from the computed ones.
void spread(const ModelState& m, bool retired, Array<double, 3>& layer) {
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(m.nk);
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie) {
        if (!copied(m, retired, ie)) continue;
        const int32_t from_ie = retired ? 1 : ie;
        for (int32_t il = 1; il <= m.nl; ++il)
            if (il != 1 || ie != from_ie)
                std::memcpy(&layer(1, il, ie), &layer(1, 1, from_ie), bytes);
    }
}

// The value of retiree cell (ia, il, ie) of age it along its recorded
// choice, next holding age it + 1 (none at the last age).
double retiree_cell(const ModelState& m, const Score& score, const Array<double, 3>* next,
                    int32_t ia, int32_t il, int32_t ie, int32_t it) {
    const double k = m.kgrid(ia);
    if (next == nullptr) {
        const double c = (1 + m.r) * k + m.pen + m.gtr;
        return score(c, 0);
    }
    if (m.v(ia, il, ie, it) == m.neginf) return score.empty();
    const int32_t ja = m.kopt(ia, il, ie, it);
    const double kn = m.kgrid(ja);
    const double c = (1 + m.r) * k + m.pen + m.gtr - kn;
    return m.b * (*next)(ja, il, ie) + score(c, 0);
}

// The value of worker cell (ia, il, ie) of age it along its recorded
// choice, next holding age it + 1.
double worker_cell(const ModelState& m, const Score& score, const FocAgeTerms& terms,
                   const GridCounter<float>& xcount, const Array<double, 3>& next, int32_t ia,
                   int32_t il, int32_t ie, int32_t it) {
    if (m.v(ia, il, ie, it) == m.neginf) return score.empty();
    const double k = m.kgrid(ia);
    const int32_t ja = m.kopt(ia, il, ie, it);
    const double kn = m.kgrid(ja);
    double l, c, xn;
    if (ie == 1) {
        l = m.lmin;
        c = (1 + m.r) * k + m.gtr + m.wmin + (1 - m.tau) * m.theta * double(m.xgrid(il)) * m.w - kn;
        xn = m.xgrid(il);
    } else {
        l = m.lopt(ia, il, ie, it);
        c = (1 + m.r) * k + m.gtr + terms.pay * l - kn;
        xn = terms.pe * l;
    }
    int32_t u;
    double om;
    place_next(m, xcount, xn, u, om);
    double val = score(c, l);
    for (int32_t je = 1; je <= ModelState::ne; ++je) {
        const double t = m.trans(ie, je);
        if (!score.skip(t * om)) val = val + m.b * t * next(ja, u, je) * om;
        if (!score.skip(t * (1 - om))) val = val + (1 - om) * m.b * t * next(ja, u - 1, je);
    }
    return val;
}

} // namespace

void walk_policies(const ModelState& m, PolicyUtility what,
                   const std::function<void(int32_t it, const Array<double, 3>& layer)>& visit) {
    const Score score{m, what};
    Array<double, 3> next({m.nk, m.nl, ModelState::ne});
    Array<double, 3> cur({m.nk, m.nl, ModelState::ne});
    const GridCounter<float> xcount(m.xgrid.view(), m.xmin, m.xstep, m.settings.fast_counts);
    std::array<FocAgeTerms, ModelState::ne + 1> terms;
    for (const bool retired : {true, false}) {
        const int32_t top = retired ? ModelState::nages : ModelState::nw;
        const int32_t bottom = retired ? ModelState::nw + 1 : 1;
        for (int32_t it = top; it >= bottom; --it) {
            std::swap(next, cur);
            if (!retired)
                for (int32_t ie = 2; ie <= ModelState::ne; ++ie) terms[ie] = FocAgeTerms(m, it, ie);
            const Array<double, 3>* later = it == ModelState::nages ? nullptr : &next;
            for (const auto& [il, ie] : columns(m, retired))
                for (int32_t ia = 1; ia <= m.nk; ++ia)
                    cur(ia, il, ie) =
                        retired ? retiree_cell(m, score, later, ia, il, ie, it)
                                : worker_cell(m, score, terms[ie], xcount, next, ia, il, ie, it);
            spread(m, retired, cur);
            visit(it, cur);
        }
    }
}

} // namespace olgui
