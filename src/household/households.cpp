#include "household/households.hpp"

#include "household/period_problem.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"

namespace olgui {

void solve_households(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                      const Later& next, HouseholdSolution& out, const Settings& settings,
                      Progress* progress, WorkCounters* counters) {
    const PeriodProblem m{p, g, prices, settings, next, out};
    WorkCounters work;
    solve_retirees(m, out, progress);
    solve_workers(m, out, progress, work);
    out.solved = true;
    if (counters != nullptr) counters->add(work);
}

} // namespace olgui
