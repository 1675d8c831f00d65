// The results of the iteration just finished as one JSON document, for
// scripts and plots; docs/results-json.md describes its keys.
#pragma once

#include "report/run_view.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace olgui {

// Raised with the layout of the document, so readers can tell versions apart.
constexpr int results_format_version = 2;

// What the document says of the run that writes it, beside the results:
// whether the run had ended, and the report that goes with it, so that a
// reader can tell a run that was interrupted, and a report and document of
// different iterations (a run stopped between the two files), apart.
struct RunRecord {
    bool complete = false;     // written once the run had ended as it should
    std::string report_file;   // as found from the document's folder; empty: none
    std::string report_digest; // digest_of the report's bytes
};

// The record of the report at `report_path` as it is on disk, named
// `report_name` in the document (a path from the document's folder);
// without a report, none is named.
RunRecord record_of_report(const std::string& report_path, const std::string& report_name,
                           bool complete);

// seconds: wall time since the start of the run.
nlohmann::ordered_json results_json(const RunView& r, double seconds, const RunRecord& record = {});

// The keys of the document's `results`, in their order.
std::vector<std::string> results_keys();

// The document as text. Every number reads back to the same double; a
// value that is not finite is written as null.
std::string results_text(const RunView& r, double seconds, const RunRecord& record = {});

// Replaces `path` with the document in one step, as the report is replaced.
// Throws FileWriteError naming the file and the reason.
void write_results(const std::string& path, const RunView& r, double seconds,
                   const RunRecord& record = {});

} // namespace olgui
