#include "household/policy_values.hpp"

#include "household/foc.hpp"
#include "household/preferences.hpp"
#include "household/retirees.hpp"
#include "household/worker_budget.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace olgui {

namespace {

constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Whether to pass over a continuation term whose weight has this factor.
bool skips(const PeriodScore& score, double weight_factor) {
    return score.skip_unweighted && weight_factor == 0;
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
double retiree_cell(const ModelState& m, const PeriodScore& score, const Array<double, 3>* next,
                    int32_t ia, int32_t il, int32_t ie, int32_t it) {
    const double k = m.kgrid(ia);
    if (next == nullptr) {
        return score.choice(retiree_consumption(m, k, 0), 0);
    }
    if (m.v(ia, il, ie, it) == m.neginf) return score.empty;
    const int32_t ja = m.kopt(ia, il, ie, it);
    const double kn = m.kgrid(ja);
    return m.b * (*next)(ja, il, ie) + score.choice(retiree_consumption(m, k, kn), 0);
}

// The value of worker cell (ia, il, ie) of age it along its recorded
// choice, next holding age it + 1.
double worker_cell(const ModelState& m, const PeriodScore& score, const FocAgeTerms& terms,
                   const GridLine<float>& xline, const Array<double, 3>& next, int32_t ia,
                   int32_t il, int32_t ie, int32_t it) {
    if (m.v(ia, il, ie, it) == m.neginf) return score.empty;
    const double k = m.kgrid(ia);
    const int32_t ja = m.kopt(ia, il, ie, it);
    const double kn = m.kgrid(ja);
    const double l = ie == 1 ? m.lmin : m.lopt(ia, il, ie, it);
    const auto [c, xn] = worker_budget(m, terms, ie > 1, il, k, kn, l);
    const GridSplit<double> next_x = split_on_grid<next_labour_ends>(xline, xn);
    const int32_t u = next_x.hi;
    const double om = next_x.om;
    double val = score.choice(c, l);
    for (int32_t je = 1; je <= ModelState::ne; ++je) {
        const double t = m.trans(ie, je);
        if (!skips(score, t * om)) val = val + m.b * t * next(ja, u, je) * om;
        if (!skips(score, t * (1 - om))) val = val + (1 - om) * m.b * t * next(ja, u - 1, je);
    }
    return val;
}

} // namespace

PeriodScore whole_utility(const ModelState& m) {
    return {[&m](double c, double l) { return UTILITY(m, c, l); }, m.neginf, false};
}

PeriodScore consumption_part(const ModelState& m) {
    return {[&m](double c, double l) {
                if (!admissible(m, c, l)) return undefined; // penalised, not valued
                return consumption_utility(m, c);
            },
            undefined, true};
}

PeriodScore one_per_period() {
    return {[](double, double) { return 1.0; }, undefined, true};
}

void walk_policies(const ModelState& m, const PeriodScore& score,
                   const std::function<void(int32_t it, const Array<double, 3>& layer)>& visit) {
    Array<double, 3> next({m.nk, m.nl, ModelState::ne});
    Array<double, 3> cur({m.nk, m.nl, ModelState::ne});
    const GridLine<float> xline(m.xgrid.view(), m.xmin, m.xmax, m.xstep, m.settings.fast_counts);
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
                                : worker_cell(m, score, terms[ie], xline, next, ia, il, ie, it);
            spread(m, retired, cur);
            visit(it, cur);
        }
    }
}

} // namespace olgui
