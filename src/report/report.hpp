#pragma once

#include "report/run_view.hpp"
#include "toolbox/replace_file.hpp"

#include <string>

namespace olgui {

// The lines of the report of the iteration `r.it`, stamped `date`.
std::string report_text(const RunView& r, const std::string& date);

// Replaces the report `path` with that of the iteration `r.it`, in one
// step. Throws FileWriteError.
void write_report(const std::string& path, const RunView& r);

} // namespace olgui
