// Any contents of Parameter.txt, read key by key as the program does. The
// reader may reject the file only with a one-line message naming it, and
// every notice is one "Error: " line, every warning one "olgui: warning: "
// line. Grids of up to 64 points are then
// built from the values read and probed where the placements have their
// end cases: no index may leave the grids.
#include "equilibrium/placement.hpp"
#include "fuzz_check.hpp"
#include "model/grids.hpp"
#include "model/startup.hpp"
#include "toolbox/input_error.hpp"
#include "toolbox/param_reader.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>

using olgui::fuzzing::printable;
using olgui::fuzzing::require;

namespace {

// The reader takes a file name: one file, in a directory of its own.
const std::string& parameter_file() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/olgui-fuzz-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) std::abort();
        return dir + "/Parameter.txt";
    }();
    return path;
}

void require_on_grid(const olgui::GridShare& g, int32_t n, double value) {
    const bool inside = g.hi >= 1 && g.hi <= n && (g.single || g.hi >= 2);
    require(inside, "a placement off the grid", std::to_string(value));
}

void probe_grids(const olgui::Parameters& p) {
    std::array<float, 40> raw;
    raw.fill(1.0f);
    const olgui::Grids m = olgui::make_grids(p, raw, "profile");
    const double inf = std::numeric_limits<double>::infinity();
    const double top_x = m.xgrid(m.nl), top_y = m.ygrid(m.nk);
    for (const double v :
         {0.0, -1.0, m.xmax, top_x, top_y, m.ymax, std::nextafter(m.xmax, -inf),
          std::nextafter(m.xmax, inf), std::nextafter(top_x, inf), std::nextafter(top_y, -inf),
          0.5 * m.xmax, m.xstep, m.ystep, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        for (const bool fast : {true, false}) {
            require_on_grid(olgui::place_on_xgrid(m, fast, v), m.nl, v);
            require_on_grid(olgui::place_on_ygrid(m, fast, v), m.nk, v);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = parameter_file();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    olgui::Parameters m;
    olgui::ParameterSet read;
    std::ostringstream notices;
    try {
        olgui::InputRequest request;
        request.parameter_file = file;
        olgui::read_parameters(m, read, request, notices);
        std::string name(8, ' ');
        olgui::GETC("name", file, name, notices);
        require(name.size() == 8, "a text value that changed its length", name);
    } catch (const olgui::InputError& e) {
        const std::string_view message = e.what();
        require(message.starts_with(file + ": "), "a message not naming the file", message);
        require(printable(message), "a message with unprintable bytes", message);
        return 0;
    }
    std::istringstream lines(notices.str());
    for (std::string line; std::getline(lines, line);)
        require((line.starts_with("Error: ") || line.starts_with("olgui: warning: ")) &&
                    printable(line),
                "a malformed notice", line);
    if (m.nk <= 64 && m.nl <= 64) probe_grids(m);
    return 0;
}
