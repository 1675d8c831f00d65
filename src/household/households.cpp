#include "household/households.hpp"

#include "household/period_at_once.hpp"
#include "household/period_problem.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"

#include <stdexcept>

namespace olgui {

void solve_households(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                      const Later& later, HouseholdSolution& out, const Settings& settings,
                      Progress* progress, WorkCounters* counters,
                      const PeriodTransfers* transfers) {
    const PeriodProblem m{p, g, prices, settings, later, out, transfers};
    WorkCounters work;
    // A period of a path reads only the periods after it: its ages need
    // not wait for one another. Before a first solve, the searches of an
    // age start from the hours of the age above, which must come first.
    const bool at_once = out.solved && !later.is_stationary_for(out);
    if (!at_once && transfers != nullptr && transfers->by_cell != nullptr)
        throw std::invalid_argument(
            "solve_households: transfers by cell need a period solved at once");
    if (at_once) {
        solve_period_at_once(m, out, work);
    } else {
        solve_retirees(m, out, progress);
        solve_workers(m, out, progress, work);
    }
    out.solved = true;
    if (counters != nullptr) counters->add(work);
}

void solve_younger_households(const Parameters& p, const Grids& g, const PeriodPrices& prices,
                              const Later& next, HouseholdSolution& out, const Settings& settings,
                              int32_t oldest, WorkCounters* counters) {
    if (!out.solved || next.is_stationary_for(out))
        throw std::invalid_argument(
            "solve_younger_households: the solution must hold an earlier solve and not be "
            "a period ahead of itself");
    const PeriodProblem m{p, g, prices, settings, next, out};
    WorkCounters work;
    solve_period_at_once(m, out, work, oldest);
    if (counters != nullptr) counters->add(work);
}

} // namespace olgui
