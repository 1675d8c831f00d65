// One step of the outer iteration of a compensated path, made between two
// of its path iterations: from the values the last one gave, what every
// household alive at the reform and every born cohort aims at, the common
// gain at which the present value of those aims is zero, the damped step
// towards them, and how far the compensation is from done. docs/model.md
// ("Efficiency apart from redistribution") states the rule.
#pragma once

#include "compare/welfare_gain.hpp"
#include "model/distribution.hpp"
#include "model/parameters.hpp"
#include "solve/authority_ledger.hpp"
#include "toolbox/array.hpp"

#include <string>
#include <vector>

namespace olgui {

// The transfers of the authority: to every cell alive at the reform, in
// period 1 (age 1, the cohort born then, holds 0); to every born cohort in
// every period of its life up to T; to everyone after T.
struct AuthorityTransfers {
    Array<double, 4> alive; // (nk, nl, ne, nages)
    std::vector<double> born;
    double long_run = 0;
};

// BASE, as the compensation measures against it: every cell's value, its
// consumption part and discounted mass, the distribution, the newborns'
// welfare in parts, output.
struct CompensationBaseline {
    const Array<double, 4>& value;
    const Array<double, 4>& consumption;
    const Array<double, 4>& discounted_mass;
    const Distribution& dist;
    compare::Welfare newborn;
    double output = 0;
};

// What a path iteration with the transfers gave: of every cell in period
// 1 its value, consumption and consumption part; of every born cohort its
// welfare W_t, marginal value U_t, gain and the consumption of its poorest
// newborns; of the long run's
// newborns, its interest rate and debt; the path's interest rates and the
// debt it carries out.
struct CompensatedValues {
    const Array<double, 4>& value;
    const Array<float, 4>& consumption;
    const Array<double, 4>& consumption_part;
    std::vector<double> born_welfare{}, born_marginal{}, born_cev{};
    std::vector<double> born_poorest{}; // the least consumption of its newborns with mass
    double long_run_welfare = 0, long_run_marginal = 0, long_run_cev = 0, long_run_rate = 0;
    double long_run_debt = 0;
    std::vector<double> rates{};
    double debt_after = 0; // D_{T+1}
};

struct CompensationStep {
    AuthorityTransfers next;
    double efficiency_gain = 0; // the common gain of the aims
    double present_value = 0;   // of the transfers the iteration was given
    // Of the mass alive at the reform, that of the cells whose gain is
    // defined: those the transfers bring towards their BASE values.
    double share_compensated = 0;
    // The largest |gain| of a cell alive at the reform with mass.
    double alive_miss = 0;
    double gap = 0;
    std::string decided_by; // what the gap is of
};

// How far a step moves the transfers towards their aims.
inline constexpr double compensation_weight = 0.6;

// The step from the transfers `now` that the path iteration `path` was
// given, with the preferences of `p`. The masses are BASE's.
CompensationStep compensation_step(const AuthorityTransfers& now, const CompensationBaseline& base,
                                   const CompensatedValues& path, const AgeMasses& masses,
                                   const Parameters& p);

// What the transfers to the cells alive at the reform cost in period 1:
// their sum over BASE's distribution.
double alive_paid(const Array<double, 4>& alive, const Distribution& dist);

} // namespace olgui
