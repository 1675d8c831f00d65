// The inputs of a run as it read them, for the results document: every
// key with where its value came from, the profile raw and normalised, the
// states' productivities and transitions, the grids and the command line.
#pragma once

#include "driver/model_state.hpp"

#include <nlohmann/json.hpp>

namespace olgui {

nlohmann::ordered_json inputs_json(const ModelState& m);

} // namespace olgui
