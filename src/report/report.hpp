#pragma once

#include "driver/model_state.hpp"

#include <stdexcept>
#include <string>

namespace olgui {

// The report could not be written; the run stops.
class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const std::string& message) : std::runtime_error(message) {}
};

// The lines of the report of the iteration just finished, stamped `date`.
std::string report_text(const ModelState& m, const std::string& date);

// Replaces `path` with `text` in one step: the text goes to a temporary
// file beside it, which is then renamed over it, so the file is never seen
// half-written. Throws ReportError naming the file and the reason.
void replace_file(const std::string& path, const std::string& text);

// Writes the report of the iteration just finished to m.outfile.
void write_report(const ModelState& m);

} // namespace olgui
