// Idle threads of a parallel phase should sleep rather than spin: a
// spinning team makes a run many times slower on a machine that is busy
// with other work, and costs little to give up on an idle one.
//
// The OpenMP runtime reads its wait policy in its own initialiser, before
// main, and the environment cannot be changed earlier: the C library sets
// it up afresh as it starts. So the policy is set by this small library's
// initialiser, which the program lists after the OpenMP runtime, and which
// therefore runs after the C library's and before the runtime's. A policy
// the user has chosen is left alone.
#include <cstdlib>

namespace {

[[gnu::constructor]] void prefer_sleeping_threads() {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    setenv("OMP_WAIT_POLICY", "passive", 1);
}

} // namespace
