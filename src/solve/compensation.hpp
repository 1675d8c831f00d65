// The compensated path of a transition (--compensate): the same economy
// with a redistribution authority that brings every household alive at
// the reform back to its value in BASE, gives every cohort born from the
// reform on the same gain and finances it all by debt of zero present
// value. Solved after the transition, from its path, as the transition
// is solved; its transfers move one step between two path iterations.
#pragma once

#include "model/economy_inputs.hpp"
#include "model/transition_result.hpp"
#include "solve/cohort_welfare.hpp"
#include "solve/path_update.hpp"
#include "solve/steady_state.hpp"
#include "solve/transition_path.hpp"

#include <chrono>
#include <functional>

namespace olgui {

// What the compensated path is solved from: the two steady states, REFORM's
// inputs (its long run is REFORM's economy carrying the debt), BASE's
// cohorts and cells, the transition's path, which it starts from.
struct CompensationStart {
    const SteadyState& base;
    const SteadyState& reform;
    const EconomyInputs& reform_inputs;
    const BaselineCohorts& baseline;
    const TransitionResult& transition;
};

// The compensated path into `out`, with its record and, at the iteration
// it reports, its compensation; `told` after every path iteration.
// `options` are the transition's solve options (tolerance set), `update`
// a fresh update of the path of the kind the transition's was. Throws
// RunStopped when the path, its gains or its long run become undefined,
// and when the long run's interest rate is not positive.
void compensate(const CompensationStart& start, TransitionPath& path, const SolveOptions& options,
                PathUpdate& update, std::chrono::steady_clock::time_point clock_start,
                TransitionResult& out, const std::function<void()>& told);

// The bytes the compensation needs beside the transition: the long run's
// steady state, the transfers and the baseline's parts of every cell, the
// marginal values.
double compensation_bytes(int32_t nk, int32_t nl, int32_t periods, int32_t max_iterations,
                          AssetChoice assets);

} // namespace olgui
