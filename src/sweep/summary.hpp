// OUT/summary.csv: one row per scenario with its values, the exit status
// of its run and the main results, read from what each folder holds.
#pragma once

#include "sweep/scenario_dir.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace olgui::sweep {

// The results in the summary, under their keys in results.json.
const std::vector<std::string>& summary_results();

// A field as CSV needs it: quoted when it holds a comma, a quote, a line
// end or blanks at either end.
std::string csv_field(std::string_view text);

// A number as a cell of the summary: the shortest text that reads back to
// the same double; empty when the value is not a finite number.
std::string csv_number(double value);

struct SummaryCounts {
    std::size_t finished = 0;
    std::size_t failed = 0;
    std::size_t missing = 0;            // no results for these inputs yet
    std::size_t short_of_tolerance = 0; // finished, on the best iteration of a missed --tol
};

struct Summary {
    std::string text;
    SummaryCounts counts;
};

// The iterations of the run whose results the folder holds, as they
// record it; 0 when there are none.
int32_t recorded_iterations(const std::filesystem::path& dir);

// values[i] are the values of `keys` in scenarios[i]. A scenario marked in
// `pending` (by index from 0; none when empty) has a row without results,
// its message `pending`, whatever its folder holds: a sweep is about to
// run it again.
Summary build_summary(const std::vector<std::string>& keys,
                      const std::vector<std::vector<std::string>>& values,
                      const std::vector<Scenario>& scenarios,
                      const std::vector<bool>& pending = {});

// The message of a row that a sweep had still to run when it wrote the summary.
constexpr const char* pending_message = "pending";

} // namespace olgui::sweep
