/*
 * Caps the OpenMP thread count by the cores and the runtime's limit, and words the warning when a
 * request exceeds the cap; run_threads() gathers the machine's values and passes them to the other
 * two functions, which work from their arguments alone.
 */
#include "app/thread_count.hpp"

#include "sweep/runner.hpp"

#include <omp.h>

#include <algorithm>

namespace olgui {

int32_t thread_limit(int cores, int runtime_limit) {
    // The product is taken in 64 bits so that it cannot overflow an int; a core count or runtime
    // limit below 1 counts as 1.
    const int64_t per_cores = int64_t(threads_per_core) * std::max(cores, 1);
    return static_cast<int32_t>(
        std::min<int64_t>({per_cores, std::max(runtime_limit, 1), INT32_MAX}));
}

ThreadCount capped_threads(int32_t asked, const std::string& source, int32_t limit, int cores) {
    if (asked <= limit) return {asked, {}};
    // With 4 cores the cap by cores is 64: a limit of 64 is put down to the cores, one of 32 to
    // the runtime.
    const bool by_cores = limit == thread_limit(cores, INT32_MAX);
    const std::string why = by_cores ? std::to_string(threads_per_core) + " for each of the " +
                                           std::to_string(cores) + " cores this process may use"
                                     : "the OpenMP runtime's limit, OMP_THREAD_LIMIT";
    return {limit, "olgui: warning: " + source + std::to_string(asked) +
                       " is more threads than a run can use; running " + std::to_string(limit) +
                       " (" + why + ")\n"};
}

ThreadCount run_threads(int32_t asked) {
    const int cores = sweep::available_cores();
    const int32_t limit = thread_limit(cores, omp_get_thread_limit());
    if (asked > 0) return capped_threads(asked, "--threads ", limit, cores);
    // OMP_NUM_THREADS reaches the runtime unchecked; 0 keeps its choice.
    ThreadCount count = capped_threads(omp_get_max_threads(), "OMP_NUM_THREADS=", limit, cores);
    if (count.warning.empty()) count.threads = 0;
    return count;
}

} // namespace olgui
