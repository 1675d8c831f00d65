// Two economies side by side: the head values of their reports, the
// inputs in which they differ, and the welfare gain of newborns in
// consumption terms.
#pragma once

#include "compare/economy.hpp"

#include <optional>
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

// A key of the parameter file whose value differs; NaN where an economy
// does not record it.
struct Difference {
    std::string key;
    double base = 0, reform = 0;
};

// The gain once both economies are solved again on finer grids.
struct Refined {
    int nk = 0, nl = 0;             // the finer grids
    int given_nk = 0, given_nl = 0; // those of the documents
    double tolerance = 0;           // to which both were solved
    double cev = 0;                 // NaN if undefined
    bool base_converged = false, reform_converged = false;
    double base_gap = 0, reform_gap = 0; // of the iteration each solve ended on
};

struct Comparison {
    std::string base, reform; // where each was read from
    std::vector<Row> rows;
    std::vector<Difference> differing;
    double cev = 0; // the consumption-equivalent variation, a fraction; NaN if undefined
    std::optional<Refined> refined;
    std::vector<std::string> warnings; // for standard error
};

// Why the two economies' welfare cannot be compared, empty when it can:
// the utilities differ (s, gam0, gam1 or b), or the grids (nk, kmax, nl,
// lmax) or the efficiency profile, on which the welfare levels depend.
std::string incomparable(const Economy& base, const Economy& reform);

// The consumption-equivalent variation of newborns in the reform against
// the base, a fraction; NaN when they are not comparable or it is undefined.
double welfare_gain(const Economy& base, const Economy& reform);

// Throws InputError with incomparable()'s reason when there is one.
Comparison compare_economies(const Economy& base, const Economy& reform);

} // namespace olgui::compare
