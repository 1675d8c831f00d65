// A comparison written out: as an aligned table, as CSV, as JSON and as a
// LaTeX table.
#pragma once

#include "compare/comparison.hpp"

#include <string>

namespace olgui::compare {

// What the gain means, under the table.
extern const char* const cev_note;

// The table with aligned columns, the inputs that differ, the gain in
// percent and the note.
std::string comparison_text(const Comparison& c);
// The same as CSV: one row a value, one row "parameters.KEY" an input that
// differs, then a row "cev" with the gain (a fraction) in the difference
// column, and with --refine a row "cev_refined".
std::string comparison_csv(const Comparison& c);
// The same as one JSON document; the gain under "cev", a fraction.
std::string comparison_json(const Comparison& c);
// The head values, the inputs that differ and the gain (with --refine, also
// at the finer grids) as a booktabs tabular a paper \input{}s.
std::string comparison_latex(const Comparison& c);

} // namespace olgui::compare
