#pragma once

#include "driver/model_state.hpp"
#include "toolbox/replace_file.hpp"

#include <string>

namespace olgui {

// The lines of the report of the iteration just finished, stamped `date`.
std::string report_text(const ModelState& m, const std::string& date);

// Writes the report of the iteration just finished to m.outfile. Throws
// FileWriteError.
void write_report(const ModelState& m);

} // namespace olgui
