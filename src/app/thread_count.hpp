// How many threads a run may ask of the OpenMP runtime. Far too many crash
// the runtime itself (--threads 100000 ended in a segmentation fault inside
// it, with no message), and beyond a few a core they only slow a run down;
// the results are the same for any count, so a cap changes nothing in them.
#pragma once

#include <cstdint>
#include <string>

namespace olgui {

// The most threads a run starts on `cores` cores: 16 a core, and no more
// than the runtime's own limit (OMP_THREAD_LIMIT).
constexpr int32_t threads_per_core = 16;
int32_t thread_limit(int cores, int runtime_limit);

struct ThreadCount {
    int32_t threads = 0; // as asked (0: the runtime's choice), or the cap
    std::string warning; // a line for standard error when capped, else empty
};

// `asked` threads, as `source` names them ("--threads " or
// "OMP_NUM_THREADS="), capped at `limit`, of `cores`.
ThreadCount capped_threads(int32_t asked, const std::string& source, int32_t limit, int cores);

// The threads a run on this machine uses for --threads `asked` (0: as many
// as OMP_NUM_THREADS or the runtime offers), capped with a warning.
ThreadCount run_threads(int32_t asked);

} // namespace olgui
