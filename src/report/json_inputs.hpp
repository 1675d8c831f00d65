// The inputs of a run as it read them, for the results document: every
// key with where its value came from, the profile raw and normalised, the
// states' productivities and transitions, the grids and the command line.
#pragma once

#include "model/grids.hpp"
#include "model/parameters.hpp"
#include "model/run_inputs.hpp"

#include <nlohmann/json.hpp>

namespace olgui {

nlohmann::ordered_json inputs_json(const Parameters& p, const Grids& g, const RunInputs& in);

// The values of the keys the scenario reads, under their names.
nlohmann::ordered_json parameters_json(const Parameters& p);

} // namespace olgui
