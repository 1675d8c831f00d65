#include "inputs/fingerprint.hpp"

#include "toolbox/digest.hpp"
#include "toolbox/version.hpp"

namespace olgui {

std::string fingerprint(std::string_view parameters, std::string_view profile, int32_t iterations,
                        std::string_view options) {
    Fnv1a f;
    f.part(std::string("olgui ") + program_version);
    f.part(source_revision);
    f.part(std::to_string(iterations));
    // Kept out when empty, so that the fingerprints of sweeps stay as they were.
    if (!options.empty()) f.part(options);
    f.part(parameters);
    f.part(profile);
    return f.text();
}

} // namespace olgui
