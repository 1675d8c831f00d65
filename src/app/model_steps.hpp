// The model's own steps of an outer iteration: the households'
// programmes, the distribution, the aggregates and the report.
#pragma once

#include "driver/run.hpp"

namespace olgui {

const IterationSteps& model_steps();

} // namespace olgui
