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

// The distribution, and beside it on threads of their own the consumption
// part of the value and the discounted masses: all only read the policies,
// and each walk takes less time than the distribution, so the welfare
// split costs no time on a busy run (the workers' team is idle meanwhile).
void distribution(ModelState& m, Console& console) {
    std::exception_ptr failed[2];
    auto beside = [&](int i, void (*walk)(ModelState&)) {
        return std::thread([&m, &failed, i, walk] {
            try {
                walk(m);
            } catch (...) {
                failed[i] = std::current_exception();
            }
        });
    };
    std::thread walks[2] = {beside(0, consumption_values), beside(1, discounted_masses)};
    auto join = [&] {
        for (std::thread& t : walks) t.join();
    };
    try {
        compute_distribution(m, console);
    } catch (...) {
        join();
        throw;
    }
    join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
    newborn_welfare_parts(m);
}

} // namespace

const IterationSteps& model_steps() {
    static const IterationSteps steps{solve_retirees, solve_workers,       distribution,
                                      aggregate,      inequality_measures, write_report};
    return steps;
}

} // namespace olgui
