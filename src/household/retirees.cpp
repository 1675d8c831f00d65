#include "household/retirees.hpp"

#include "household/columns.hpp"
#include "household/continuous_choice.hpp"
#include "household/preferences.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olgui {

namespace {

// The intervals beside the best grid point of cell ia, whose choice the
// grid search has just recorded.
void continuous_choice(const PeriodProblem& m, HouseholdSolution& out, int32_t il, int32_t ie,
                       int32_t it, int32_t ia, double transfer) {
    const Grids& g = m.grid;
    const double k = g.kgrid(ia);
    const int32_t ja = out.kopt(ia, il, ie, it);
    out.kn(ia, il, ie, it) = g.kgrid(ja);
    if (out.v(ia, il, ie, it) == neginf) return;
    const Array<double, 4>& vnext = m.later.at(1).v;
    const double kcap = retiree_consumption(m.price, k, transfer, 0);
    double c_last = 0;
    auto value = [&](double kn) {
        c_last = retiree_consumption(m.price, k, transfer, kn);
        if (c_last < cmin) return neginf;
        const GridSplit<double> ks = place_assets(g, m.settings.fast_counts, kn);
        return retiree_expected_value(m.par.b, ks, false,
                                      [&](int32_t ka) { return vnext(ka, il, ie, it + 1); }) +
               UTILITY(m.par, c_last, 0);
    };
    // Upwards first: the value is concave, so at most one side rises.
    const double k0 = g.kgrid(ja);
    for (const int32_t j : {ja + 1, ja - 1}) {
        if (j < 1 || j > g.nk) continue;
        double kn, v;
        const double k1 = j > ja ? std::min(double(g.kgrid(j)), kcap) : double(g.kgrid(j));
        if (j > ja && !(k1 > k0)) continue; // the budget allows no more
        if (best_beside(k0, out.v(ia, il, ie, it), k1, value, kn, v)) {
            out.v(ia, il, ie, it) = v;
            out.copt(ia, il, ie, it) = static_cast<float>(c_last);
            out.kn(ia, il, ie, it) = kn;
            return;
        }
    }
}

} // namespace

// Searches one (il, ie) column of age it. A retiree's problem depends on
// neither index, but each column reads its own slice of age it + 1.
void solve_retiree_column(const PeriodProblem& m, HouseholdSolution& out, int32_t il, int32_t ie,
                          int32_t it) {
    const Grids& g = m.grid;
    const Array<double, 4>& vnext = m.later.at(1).v;
    int32_t jstart = 1;
    double cash_before = -std::numeric_limits<double>::infinity();
    for (int32_t ia = 1; ia <= g.nk; ++ia) {
        const double k = g.kgrid(ia);
        const double transfer = transfer_to(m, ia, il, ie, it);
        // The search starts below the choice of the cell before, the policy
        // taken to rise with what a cell has; a transfer that leaves a cell
        // less than the one before starts it afresh.
        const double cash = (1 + m.price.r) * k + transfer;
        if (cash < cash_before) jstart = 1;
        cash_before = cash;
        out.v(ia, il, ie, it) = neginf;
        double best = neginf;
        for (int32_t ja = jstart; ja <= g.nk; ++ja) {
            const double kn = g.kgrid(ja);
            const double c = retiree_consumption(m.price, k, transfer, kn);
            if (c < cmin) break; // a larger ja only lowers c
            const double val = m.par.b * vnext(ja, il, ie, it + 1) + UTILITY(m.par, c, 0);
            if (val <= best) break;
            best = val;
            out.v(ia, il, ie, it) = val;
            out.copt(ia, il, ie, it) = static_cast<float>(c);
            out.kopt(ia, il, ie, it) = ja;
            if (ja > 1) jstart = ja - 1;
        }
        if (out.continuous()) continuous_choice(m, out, il, ie, it, ia, transfer);
    }
}

void solve_last_retirement_age(const PeriodProblem& m, HouseholdSolution& out) {
    const Grids& g = m.grid;
    for (int32_t ia = 1; ia <= g.nk; ++ia) {
        const double k = g.kgrid(ia);
        for (int32_t il = 1; il <= g.nl; ++il)
            for (int32_t ie = 1; ie <= ne; ++ie) {
                // Everything is consumed.
                const double c =
                    retiree_consumption(m.price, k, transfer_to(m, ia, il, ie, nages), 0);
                const double val = UTILITY(m.par, c, 0);
                out.copt(ia, il, ie, nages) = static_cast<float>(c);
                out.kopt(ia, il, ie, nages) = 1;
                if (out.continuous()) out.kn(ia, il, ie, nages) = 0;
                out.v(ia, il, ie, nages) = val;
            }
    }
}

void copy_retiree_column(HouseholdSolution& out, int32_t it) {
    for (int32_t ie = 1; ie <= ne; ++ie)
        for (int32_t il = 1; il <= out.nl(); ++il) {
            if (il == 1 && ie == 1) continue;
            copy_column(out.v, 1, 1, il, ie, it);
            copy_column(out.copt, 1, 1, il, ie, it);
            copy_column(out.kopt, 1, 1, il, ie, it);
            if (out.continuous()) copy_column(out.kn, 1, 1, il, ie, it);
        }
}

void solve_retirees(const PeriodProblem& m, HouseholdSolution& out, Progress* progress) {
    solve_last_retirement_age(m, out);
    for (int32_t it = nages - 1; it >= nw + 1; --it) {
        if (m.settings.retirees_once) {
            // Identical for every (il, ie): solve one column, copy it.
            solve_retiree_column(m, out, 1, 1, it);
            copy_retiree_column(out, it);
        } else {
            for (int32_t il = 1; il <= m.grid.nl; ++il)
                for (int32_t ie = 1; ie <= ne; ++ie) solve_retiree_column(m, out, il, ie, it);
        }
        if (progress != nullptr) progress->reached(Phase::retirees, it);
    }
}

} // namespace olgui
