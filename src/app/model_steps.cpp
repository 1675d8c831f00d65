#include "app/model_steps.hpp"

#include "equilibrium/aggregation.hpp"
#include "equilibrium/distribution.hpp"
#include "household/consumption_value.hpp"
#include "household/retirees.hpp"
#include "household/workers.hpp"
#include "report/gini.hpp"
#include "report/report.hpp"

namespace olgui {

const IterationSteps& model_steps() {
    static const IterationSteps steps{solve_retirees, solve_workers,       compute_distribution,
                                      aggregate,      inequality_measures, write_report};
    return steps;
}

} // namespace olgui
