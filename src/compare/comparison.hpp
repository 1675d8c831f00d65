// Two economies side by side: the head values of their reports, the
// differences, and the welfare gain of newborns in consumption terms.
#pragma once

#include "compare/economy.hpp"

#include <string>
#include <vector>

namespace olgui::compare {

struct Row {
    std::string key;   // as in the results document
    std::string label; // as a reader of the table knows it
    double base = 0, reform = 0;
    double difference() const { return reform - base; }
    double relative() const; // NaN where the base is 0
};

struct Comparison {
    std::string base, reform; // where each was read from
    std::vector<Row> rows;
    double cev = 0; // the consumption-equivalent variation, a fraction; NaN if undefined
    std::vector<std::string> warnings; // for standard error
};

// Whether the two economies' welfare can be compared: the same utility.
bool same_utility(const Economy& base, const Economy& reform);

// The consumption-equivalent variation of newborns in the reform against
// the base, a fraction; NaN when the utilities differ or it is undefined.
double welfare_gain(const Economy& base, const Economy& reform);

// Throws InputError when the two economies' utilities are not comparable
// (s, gam0, gam1 or b differ).
Comparison compare_economies(const Economy& base, const Economy& reform);

// What the gain means, under the table.
extern const char* const cev_note;

// The table with aligned columns, the gain in percent and the note.
std::string comparison_text(const Comparison& c);
// The same as CSV: one row a value, then a row "cev" with the gain (a
// fraction) in the difference column.
std::string comparison_csv(const Comparison& c);
// The same as one JSON document; the gain under "cev", a fraction.
std::string comparison_json(const Comparison& c);

} // namespace olgui::compare
