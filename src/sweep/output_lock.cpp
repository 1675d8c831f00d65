#include "sweep/output_lock.hpp"

#include <string>

namespace olgui::sweep {

// The descriptors are not closed on exec: the runs inherit them, so that
// the folder stays locked while a run of a sweep that was killed outright
// (SIGKILL, which cannot be forwarded) is still writing into it.
OutputLock::OutputLock(const std::filesystem::path& out, bool exclusive)
    : lock_(out / lock_name, exclusive, [&](const LockHolder& holder) {
          return out.string() + " is in use by another sweep" + holder_text(holder, "a run") +
                 "; wait for it to end or give another folder with -o";
      }) {}

ScenarioLock::ScenarioLock(const std::filesystem::path& dir, bool wait)
    : lock_(
          dir / scenario_lock_name, true,
          [&](const LockHolder& holder) {
              return dir.string() + " is in use by another task of the same scenario" +
                     holder_text(holder, "a run") +
                     "; this one runs nothing (was the job submitted twice?)";
          },
          wait) {}

} // namespace olgui::sweep
