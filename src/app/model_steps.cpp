#include "app/model_steps.hpp"

#include "equilibrium/aggregation.hpp"
#include "equilibrium/distribution.hpp"
#include "equilibrium/statistics.hpp"
#include "household/consumption_value.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"
#include "report/gini.hpp"
#include "report/report.hpp"

#include <exception>
#include <thread>

namespace olgui {

namespace {

// The distribution, and beside it on a thread of its own the consumption
// part of the value: both only read the policies, and the distribution
// takes longer, so the welfare split costs no time on a busy run.
void distribution(ModelState& m, Console& console) {
    std::exception_ptr failed;
    std::thread beside([&] {
        try {
            consumption_values(m);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        compute_distribution(m, console);
    } catch (...) {
        beside.join();
        throw;
    }
    beside.join();
    if (failed) std::rethrow_exception(failed);
    newborn_welfare_parts(m);
}

} // namespace

const IterationSteps& model_steps() {
    static const IterationSteps steps{solve_retirees, solve_workers,       distribution,
                                      aggregate,      inequality_measures, write_report};
    return steps;
}

} // namespace olgui
