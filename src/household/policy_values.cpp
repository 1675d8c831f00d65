#include "household/policy_values.hpp"

#include "household/consumption_value.hpp"
#include "household/foc.hpp"
#include "household/preferences.hpp"
#include "toolbox/grid_count.hpp"

#include <limits>
#include <utility>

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

void retiree_ages(const ModelState& m, const Score& score, Array<double, 3>& next,
                  Array<double, 3>& cur, const std::function<void(int32_t, const Array<double, 3>&)>& visit) {
    const int32_t last = ModelState::nages;
    for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
        for (int32_t il = 1; il <= m.nl; ++il)
            for (int32_t ia = 1; ia <= m.nk; ++ia) {
                const double k = m.kgrid(ia);
                const double c = (1 + m.r) * k + m.pen + m.gtr;
                cur(ia, il, ie) = score(c, 0);
            }
    visit(last, cur);
    for (int32_t it = last - 1; it >= ModelState::nw + 1; --it) {
        std::swap(next, cur);
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia) {
                    if (m.v(ia, il, ie, it) == m.neginf) {
                        cur(ia, il, ie) = score.empty();
                        continue;
                    }
                    const double k = m.kgrid(ia);
                    const int32_t ja = m.kopt(ia, il, ie, it);
                    const double kn = m.kgrid(ja);
                    const double c = (1 + m.r) * k + m.pen + m.gtr - kn;
                    cur(ia, il, ie) = m.b * next(ja, il, ie) + score(c, 0);
                }
        visit(it, cur);
    }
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
    retiree_ages(m, score, next, cur, visit);
    const GridCounter<float> xcount(m.xgrid.view(), m.xmin, m.xstep, m.settings.fast_counts);
    for (int32_t it = ModelState::nw; it >= 1; --it) {
        std::swap(next, cur);
        for (int32_t ie = 1; ie <= ModelState::ne; ++ie) {
            const FocAgeTerms terms = ie > 1 ? FocAgeTerms(m, it, ie) : FocAgeTerms();
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ia = 1; ia <= m.nk; ++ia)
                    cur(ia, il, ie) = worker_cell(m, score, terms, xcount, next, ia, il, ie, it);
        }
        visit(it, cur);
    }
}

} // namespace olgui
