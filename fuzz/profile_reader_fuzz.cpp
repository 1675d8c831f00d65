// Any contents of germanprod.txt: read, then normalised. Either step may
// reject the file, with a one-line message naming it; what is accepted is
// 40 finite numbers with a positive mean.
#include "fuzz_check.hpp"
#include "inputs/profile_reader.hpp"
#include "model/grids.hpp"
#include "toolbox/input_error.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using olgui::fuzzing::printable;
using olgui::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = "germanprod.txt";
    try {
        const std::array<float, olgui::profile_length> raw = olgui::parse_profile(text, file);
        for (const float v : raw) require(std::isfinite(v), "a value that is not finite");
        olgui::Grids m;
        m.ef.resize({olgui::nw});
        olgui::set_profile(m, raw, file);
        require(m.avgprod > 0 && std::isfinite(m.avgprod), "a mean that is not positive");
    } catch (const olgui::InputError& e) {
        const std::string_view message = e.what();
        require(message.starts_with(file + ": "), "a message not naming the file", message);
        require(printable(message), "a message with unprintable bytes", message);
    }
    return 0;
}
