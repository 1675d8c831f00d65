// Which shortcuts the root finder FIXPMN (fixpmn.hpp) may take, apart from
// the finder itself, so that settings can hold them without the template.
#pragma once

namespace olgui {

// Ways to reach the search's result with less work. Each leaves every
// iterate, and so the result, exactly as the plain algorithm has it.
struct FixpmnSettings {
    // f is pure: a value already computed at the same point is reused.
    bool reuse_value = true;
    // The halving factor is found by bisection over its exponent instead of
    // one halving at a time (the trial point moves monotonically with it).
    bool fast_halving = true;
    // Once an iterate repeats, the remaining steps run round a known cycle;
    // the final iterate is then read off the recorded path.
    bool skip_cycles = true;
    // When f can prove itself constant between the iterate and the bound the
    // steps head for, the steps there are pure arithmetic.
    bool skip_flat = true;
};

} // namespace olgui
