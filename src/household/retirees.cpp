#include "household/retirees.hpp"

#include "household/columns.hpp"
#include "household/preferences.hpp"
#include "household/progress.hpp"
#include "toolbox/console_line.hpp"

#include <cmath>

namespace olgui {

namespace {

// Searches one (il, ie) column of age it. A retiree's problem depends on
// neither index, but each column reads its own slice of age it + 1.
void solve_column(ModelState& m, int32_t il, int32_t ie, int32_t it) {
    int32_t jstart = 1;
    for (int32_t ia = 1; ia <= m.nk; ++ia) {
        const double k = m.kgrid(ia);
        m.v(ia, il, ie, it) = m.neginf;
        double best = m.neginf;
        for (int32_t ja = jstart; ja <= m.nk; ++ja) {
            const double kn = m.kgrid(ja);
            const double c = retiree_consumption(m, k, kn);
            if (c < m.cmin) break; // a larger ja only lowers c
            const double val = m.b * m.v(ja, il, ie, it + 1) + UTILITY(m, c, 0);
            if (val <= best) break;
            best = val;
            m.v(ia, il, ie, it) = val;
            m.copt(ia, il, ie, it) = static_cast<float>(c);
            m.kopt(ia, il, ie, it) = ja;
            if (ja > 1) jstart = ja - 1;
        }
    }
}

void print_block(ModelState& m, Console& console, int32_t it) {
    console.stage(Phase::retirees, m.q, it);
    console.line(console_line("Compute Value Function of Retired"));
    console.line(console_line("Iteration q:  ", m.q));
    console.line(console_line("iteration i+t: ", it));
    console.line(console_line("knew:   ", m.knew));
    console.line(console_line("capital output coefficient: ",
                              std::pow(m.knew, 1 - m.alp) / std::pow(m.nnew, 1 - m.alp)));
    console.line(console_line("r:   ", m.r));
    print_runtime(m, console);
}

} // namespace

void solve_retirees(ModelState& m, Console& console) {
    const int32_t last = ModelState::nages;
    for (int32_t ia = 1; ia <= m.nk; ++ia) {
        const double k = m.kgrid(ia);
        const double c = retiree_consumption(m, k, 0); // everything is consumed
        const float cf = static_cast<float>(c);
        const double val = UTILITY(m, c, 0);
        for (int32_t il = 1; il <= m.nl; ++il)
            for (int32_t ie = 1; ie <= ModelState::ne; ++ie) {
                m.copt(ia, il, ie, last) = cf;
                m.kopt(ia, il, ie, last) = 1;
                m.v(ia, il, ie, last) = val;
            }
    }
    for (int32_t it = last - 1; it >= ModelState::nw + 1; --it) {
        if (m.settings.retirees_once) {
            // Identical for every (il, ie): solve one column, copy it.
            solve_column(m, 1, 1, it);
            for (int32_t ie = 1; ie <= ModelState::ne; ++ie)
                for (int32_t il = 1; il <= m.nl; ++il) {
                    if (il == 1 && ie == 1) continue;
                    copy_column(m.v, 1, 1, il, ie, it);
                    copy_column(m.copt, 1, 1, il, ie, it);
                    copy_column(m.kopt, 1, 1, il, ie, it);
                }
        } else {
            for (int32_t il = 1; il <= m.nl; ++il)
                for (int32_t ie = 1; ie <= ModelState::ne; ++ie) solve_column(m, il, ie, it);
        }
        print_block(m, console, it);
    }
}

} // namespace olgui
